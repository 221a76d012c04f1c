# Helpers shared by the subsystem folders.

# A library without sources yet still exists, so the link lines of its dependants stay valid.
macro(velmora_nonempty_sources name var)
  if(NOT ${var})
    set(_stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${_stub}" "// nothing here yet\n")
    set(${var} "${_stub}")
  endif()
endmacro()

# velmora_logic_library(<name> DEPS <targets...>)
# Builds a static library from the *.cpp/*.h files of the calling folder (not its views/).
function(velmora_logic_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  velmora_nonempty_sources(${name} sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  velmora_precompiled_headers(${name})
endfunction()

# velmora_view_library(<name> DEPS <targets...>)
# Builds a static library from the widgets in the calling folder's views/ subfolder.
function(velmora_view_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/views/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/views/*.qrc")
  velmora_nonempty_sources(${name} sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets Qt6::PrintSupport)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  velmora_precompiled_headers(${name})
endfunction()

# velmora_tests(LIBS <targets...>)
# Every tst_*.cpp of the calling folder becomes one QtTest executable registered with CTest.
# Tests run offscreen and get the test data folder and the built program folder as definitions.
function(velmora_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(group "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  foreach(src ${tests})
    get_filename_component(base "${src}" NAME_WE)
    set(target "${group}_${base}")
    add_executable(${target} "${src}")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} velmora_test_support Qt6::Test)
    velmora_precompiled_headers(${target})
    velmora_precompiled_headers_spare_mocs(${target})
    target_compile_definitions(${target} PRIVATE
      VELMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
      VELMORA_PROGRAM_FOLDER="${VELMORA_PROGRAM_FOLDER}"
      VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
                         TIMEOUT 300)
  endforeach()
endfunction()
