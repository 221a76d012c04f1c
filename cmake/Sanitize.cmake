# The sanitizer configuration (VELMORA_SANITIZE=ON): everything built with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, with the coverage libFuzzer needs, so the whole test suite and the
# fuzz harnesses of tests/fuzz run on the same instrumented code. Any undefined behaviour ends the
# program, so a test or harness that reaches it fails.
#
# Included before project(): with no compiler given on the first configure, clang is chosen here.
option(VELMORA_SANITIZE "Build with clang, AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz harnesses" OFF)

if(VELMORA_SANITIZE AND NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
  find_program(VELMORA_CLANGXX NAMES clang++)
  find_program(VELMORA_CLANG NAMES clang)
  if(NOT VELMORA_CLANGXX OR NOT VELMORA_CLANG)
    message(FATAL_ERROR "VELMORA_SANITIZE needs clang and clang++ (scripts/setup.sh installs them)")
  endif()
  set(CMAKE_C_COMPILER "${VELMORA_CLANG}")
  set(CMAKE_CXX_COMPILER "${VELMORA_CLANGXX}")
endif()

# Called after project(): the flags for every target of the tree.
macro(velmora_sanitize_flags)
  if(VELMORA_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "VELMORA_SANITIZE needs clang; this build directory uses ${CMAKE_CXX_COMPILER_ID}. "
                          "Configure a fresh build directory.")
    endif()
    set(VELMORA_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${VELMORA_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
    add_link_options(${VELMORA_SANITIZE_FLAGS})
    # Quicker to build than -O2 and still fast enough to fuzz. The reports need only functions, files
    # and lines: line tables are a fraction of full debug information, to compile and above all to link.
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only")
  endif()
endmacro()

# The environment under which a program that is not instrumented (python3 through ctypes) loads an
# instrumented library: the sanitizer runtime preloaded, leaks of the host program not reported.
macro(velmora_sanitize_preload_env var)
  set(${var})
  if(VELMORA_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${var} "LD_PRELOAD=${_asan_runtime}" "ASAN_OPTIONS=detect_leaks=0")
  endif()
endmacro()
