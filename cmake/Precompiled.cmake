# One precompiled header of the Qt headers (QtCore, QtGui, QtWidgets), built once per build tree and
# reused by every target that compiles against Qt: parsing those headers is most of the time of a
# compile, and there are a few hundred compiles.
#
# A precompiled header is only used where the compile matches the one that made it: the same
# language flags (every Qt target compiles with -fPIC, as Qt asks) and, for GCC, every macro defined
# for the header defined the same way for its user; a user may define more, as long as the Qt headers
# do not look at it. So the header is made by a target of its own that defines only what every Qt
# target defines (QT_CORE_LIB and the build type's): it takes the other modules' include folders, not
# their QT_*_LIB macros. QtTest stays out, since its headers look at QT_GUI_LIB, QT_WIDGETS_LIB and
# the QT_TESTCASE_* folders, which differ between tests.
#
# VELMORA_PRECOMPILED_HEADERS=OFF builds without it (e.g. to see that every file includes what it uses).
option(VELMORA_PRECOMPILED_HEADERS "Precompile the Qt headers once for all targets" ON)

if(VELMORA_PRECOMPILED_HEADERS)
  set(_stub "${CMAKE_BINARY_DIR}/velmora_precompiled.cpp")
  # Written only when it changes: a new stub at every configure would make the header, and so every
  # compile, new each time a file is added.
  file(CONFIGURE OUTPUT "${_stub}" CONTENT "// the precompiled Qt headers are made for this target\n")
  add_library(velmora_precompiled OBJECT "${_stub}")
  target_link_libraries(velmora_precompiled PRIVATE Qt6::Core)
  target_include_directories(velmora_precompiled SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  set_target_properties(velmora_precompiled PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_precompile_headers(velmora_precompiled PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:<QtCore>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtGui>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtWidgets>>")
endif()

# velmora_precompiled_headers(<targets...>): the targets compile with the shared precompiled header.
function(velmora_precompiled_headers)
  if(VELMORA_PRECOMPILED_HEADERS)
    foreach(target ${ARGN})
      target_precompile_headers(${target} REUSE_FROM velmora_precompiled)
    endforeach()
  endif()
endfunction()

# velmora_precompiled_headers_spare_mocs(<targets...>): for targets whose sources include their own moc
# output (a test's "tst_x.moc"), the mocs_compilation.cpp that AUTOMOC adds holds nothing; loading the
# precompiled header takes GCC longer than the rest of such a compile, so that file goes without it.
function(velmora_precompiled_headers_spare_mocs)
  if(VELMORA_PRECOMPILED_HEADERS)
    foreach(target ${ARGN})
      get_target_property(folder ${target} BINARY_DIR)
      set_source_files_properties("${folder}/${target}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
endfunction()
