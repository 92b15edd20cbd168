# moc for every target of this project (cmake/moc_wrapper.py.in): it reads
# a source or header and this project's headers, not Qt's, and takes the
# macros of Qt's headers from one file of definitions that the compiler's
# preprocessor makes here once. The preprocessor reads Qt's headers the way
# moc does (Q_MOC_RUN), with the modules the project uses.
#
# mervanta_moc_setup() makes the wrapper (called before the folders are
# added); mervanta_use_moc_wrapper() hands it to every target that runs moc
# (called once, after every folder is added).
function(mervanta_moc_setup)
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  set(modules Core Gui Network Concurrent DBus Test Qml QmlModels Quick QuickControls2 QuickTest Svg Multimedia)
  set(flags -DQ_MOC_RUN)
  set(includes "")
  set(source "")
  foreach(module IN LISTS modules)
    if(NOT TARGET Qt6::${module})
      continue()
    endif()
    string(TOUPPER "${module}" upper)
    if(module STREQUAL "Test")
      set(upper TESTLIB)
    endif()
    list(APPEND flags -DQT_${upper}_LIB)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND includes ${dirs})
    string(APPEND source "#include <Qt${module}>\n")
  endforeach()
  get_target_property(dirs Qt6::Platform INTERFACE_INCLUDE_DIRECTORIES)
  list(APPEND includes ${dirs})
  list(REMOVE_DUPLICATES includes)
  list(TRANSFORM includes PREPEND -I)
  set(folder ${CMAKE_BINARY_DIR}/moc_wrapper)
  file(WRITE ${folder}/qt_headers.cpp "${source}")
  set(QT_MACROS_HEADER ${folder}/qt_macros.h)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -dM -E ${flags} ${includes} ${folder}/qt_headers.cpp -o ${folder}/qt_macros.new
    RESULT_VARIABLE failed)
  if(failed)
    message(STATUS "moc wrapper: Qt's macros could not be collected; sources go through moc the usual way")
    return()
  endif()
  # The module switches stay those of each target's own command line.
  file(READ ${folder}/qt_macros.new macros)
  string(REGEX REPLACE "#define (QT_[A-Z0-9]+_LIB|Q_MOC_RUN) 1\n" "" macros "${macros}")
  file(WRITE ${folder}/qt_macros.new "${macros}")
  # Written only when it changes: every moc output depends on it.
  configure_file(${folder}/qt_macros.new ${QT_MACROS_HEADER} COPYONLY)
  get_target_property(MOC_EXECUTABLE Qt6::moc LOCATION)
  # The wrapper runs once for every header or source with a meta-object, so
  # it starts the interpreter by its own path, found here once: through
  # /usr/bin/env and a launcher on PATH (a version manager's shim script)
  # each start costs several times the wrapper's own run.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
    OUTPUT_VARIABLE MOC_WRAPPER_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT MOC_WRAPPER_PYTHON OR MOC_WRAPPER_PYTHON MATCHES "[ \t]")
    set(MOC_WRAPPER_PYTHON "/usr/bin/env python3")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc_wrapper.py.in ${folder}/moc_wrapper.py @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_property(GLOBAL PROPERTY MERVANTA_MOC_WRAPPER ${folder}/moc_wrapper.py)
endfunction()

function(mervanta_use_moc_wrapper)
  get_property(moc GLOBAL PROPERTY MERVANTA_MOC_WRAPPER)
  if(NOT moc)
    return()
  endif()
  mervanta_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(own ${target} AUTOMOC_EXECUTABLE)
    if(automoc AND NOT own)
      set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${moc})
    endif()
  endforeach()
endfunction()
