# Every test executable is made here, named tst_<area> (tst_app_<folder>,
# tst_api, tst_localcore, tst_host_<run>). One test executable per area: the
# area's QtTest classes are linked into tst_<area> with the shared main of
# tests/support, and each class becomes a CTest entry of its own
# (<area>.<Class>) that runs the executable with the class name, so every
# class still runs in a fresh process.
#
#   mervanta_test_suite(<area>
#     SOURCES <files>            test sources (each registers its classes)
#     LIBRARIES <targets>        what the tests link
#     DEPENDS <targets>          built before the tests run (e.g. messaging)
#     ENV <VAR=value>...         environment of every entry; @CLASS@ is
#                                replaced by the class name
#     TIMEOUT <seconds>          default 120
#     LABELS <labels>
#     OWN_ENTRIES <classes>      classes whose CTest entries the caller adds
#                                itself (e.g. one per environment)
#     OWN_PCH                    (with g++) a precompiled header of its own instead of the
#                                shared one, for executables that do not link
#                                Qt's network module (the shared header sees it)
#     NO_PCH                     for sources that must not see Qt's macros
#                                before their own headers (Qt-free code that
#                                names members `emit` or `signals`)
#     OWN_MAIN)                  a program with a main of its own (a QtTest
#                                main, or a program run in several modes):
#                                no shared main, and the caller adds its
#                                CTest entries
#
# A class registers itself with MERVANTA_TEST_MAIN, MERVANTA_TEST_GUILESS_MAIN
# or MERVANTA_TEST_APPLESS_MAIN (tests/support/test_registry.h), written at
# the start of a line.
function(mervanta_test_suite area)
  cmake_parse_arguments(T "NO_PCH;OWN_PCH;OWN_MAIN" "TIMEOUT" "SOURCES;LIBRARIES;DEPENDS;ENV;LABELS;OWN_ENTRIES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(target tst_${area})
  add_executable(${target} ${T_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(T_OWN_MAIN)
    target_link_libraries(${target} PRIVATE ${T_LIBRARIES})
  else()
    target_link_libraries(${target} PRIVATE mervanta_test_main ${T_LIBRARIES} Qt6::Test)
  endif()
  # A unity build like the libraries: the area's test sources share one
  # compiler run, so a file's own helpers need names no other test file of the
  # area uses, and a file that opens its helpers' namespace keeps the test
  # class inside it (shared helpers live in tests/support).
  set_target_properties(${target} PROPERTIES AUTOMOC ON UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  mervanta_warnings(${target})
  # clang++ (the optimised build's test compiler) takes the shared header
  # whatever Qt modules the executable links; only g++ needs one of its own.
  if(T_OWN_PCH)
    mervanta_test_compiler(launcher)
    if(launcher)
      set(T_OWN_PCH OFF)
    endif()
  endif()
  if(T_OWN_PCH)
    target_precompile_headers(${target} PRIVATE <QtCore> <QtTest> <QCoro/QCoroTask>)
    mervanta_moc_unit_without_pch(${target})
  elseif(NOT T_NO_PCH)
    mervanta_test_pch(${target})
  endif()
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
  if(T_OWN_MAIN)
    return()
  endif()
  set(found "")
  foreach(source IN LISTS T_SOURCES)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(STRINGS "${path}" lines REGEX "^MERVANTA_TEST_(GUILESS_|APPLESS_)?MAIN\\(")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^MERVANTA_TEST_[A-Z_]*MAIN\\(([A-Za-z0-9_]+)\\).*" "\\1" class "${line}")
      list(APPEND found ${class})
      if(class IN_LIST T_OWN_ENTRIES)
        continue()
      endif()
      set(env "")
      foreach(entry IN LISTS T_ENV)
        string(REPLACE "@CLASS@" "${class}" entry "${entry}")
        list(APPEND env "${entry}")
      endforeach()
      add_test(NAME ${area}.${class} COMMAND ${target} ${class})
      set_tests_properties(${area}.${class} PROPERTIES TIMEOUT ${T_TIMEOUT})
      if(env)
        set_tests_properties(${area}.${class} PROPERTIES ENVIRONMENT "${env}")
      endif()
      if(T_LABELS)
        set_tests_properties(${area}.${class} PROPERTIES LABELS "${T_LABELS}")
      endif()
    endforeach()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "mervanta_test_suite(${area}): no registered test class in its sources")
  endif()
endfunction()

# The headers nearly every test includes (Qt's core and test headers,
# QCoro's task), precompiled once for all test executables by the target
# mervanta_test_pch, made before the test folders are added. It sees Qt's
# network module, so that QtTest's helpers for it are there for the
# executables that link it.
function(mervanta_test_pch_target)
  add_library(mervanta_test_pch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_pch.cpp)
  target_link_libraries(mervanta_test_pch PRIVATE Qt6::Test Qt6::Gui Qt6::Network QCoro6::Core)
  target_precompile_headers(mervanta_test_pch PRIVATE <QtCore> <QtTest> <QCoro/QCoroTask>)
  set_target_properties(mervanta_test_pch PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  # The same warnings as the test executables: -Wpedantic changes the
  # compiler's predefined macros.
  mervanta_warnings(mervanta_test_pch)
  mervanta_test_pch_compatible(mervanta_test_pch)
endfunction()

function(mervanta_test_pch target)
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM mervanta_test_pch)
  mervanta_test_pch_compatible(${target})
  mervanta_moc_unit_without_pch(${target})
endfunction()

# The test sources include their own moc output, so a test executable's moc
# unit is empty or holds a few helper headers; loading the large header into
# it would cost seconds of compile time for nothing.
function(mervanta_moc_unit_without_pch target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# GCC uses a precompiled header only where the macros it tested are defined
# as when it was made (QT_NETWORK_LIB among them, hence OWN_PCH). Qt's test
# library defines each executable's own source and build folders (for
# QFINDTESTDATA, which these tests do not use), so they are left undefined in
# the executables that share the header and in the header itself.
function(mervanta_test_pch_compatible target)
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# The Qt Quick tests of an area: its QML test files in QML_DIR (the area's
# qml/ folder, and the folders below it) run in the shared runner tst_views
# with the set-up that SOURCES register under <name>
# (MERVANTA_VIEW_TEST_SETUP, MERVANTA_VIEW_TEST_HOST), or another one named
# by SETUP (root_view, the root view's of tests/support, for the pages of
# the PIN lock, permissions, settings and input).
# Any warning fails the run. They run offscreen, where Qt Quick draws with
# its software renderer; ON_DISPLAY runs them on the X display (scripts/
# run-tests starts one), with OpenGL when ENV asks for it
# (QSG_RHI_BACKEND=opengl), for tests of what shaders draw.
function(mervanta_view_tests name)
  cmake_parse_arguments(T "ON_DISPLAY" "QML_DIR;TIMEOUT;SETUP" "SOURCES;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_SETUP)
    set(T_SETUP ${name})
  endif()
  set(platform offscreen)
  if(T_ON_DISPLAY)
    set(platform xcb)
  endif()
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY MERVANTA_VIEW_TEST_SOURCES "${path}")
  endforeach()
  get_filename_component(folder "${T_QML_DIR}" ABSOLUTE)
  add_test(NAME views.${name} COMMAND tst_views --setup ${T_SETUP} -input ${folder})
  set_tests_properties(views.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform};${T_ENV}" TIMEOUT ${T_TIMEOUT} LABELS app)
endfunction()

# The shared runner, made once every area has added its set-ups.
function(mervanta_view_test_runner)
  get_property(sources GLOBAL PROPERTY MERVANTA_VIEW_TEST_SOURCES)
  # The shared set-ups: the base of every area's, and the root view's that
  # several areas' tests run under (SETUP root_view).
  set(support ${CMAKE_SOURCE_DIR}/tests/support)
  add_executable(tst_views ${support}/view_test_main.cpp ${support}/view_test_setup.cpp
    ${support}/root_view_test_setup.cpp ${support}/accessible_names.cpp ${support}/memory_pin_lock_backend.cpp
    ${sources})
  target_include_directories(tst_views PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/app)
  # Qt Multimedia for the tests that hand camera previews their frames (the
  # application itself opens it only with its media library).
  target_link_libraries(tst_views PRIVATE app Qt6::QuickTest Qt6::Quick Qt6::Multimedia)
  set_target_properties(tst_views PROPERTIES AUTOMOC ON UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  add_dependencies(tst_views messaging)
  mervanta_warnings(tst_views)
  # Sanitized: no leak check while the shared libraries load (what the
  # system's libraries make for themselves then is theirs).
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    set(after_load ${support}/leak_check_after_load.cpp)
    target_sources(tst_views PRIVATE ${after_load})
    set_source_files_properties(${after_load} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# The test programs' own code is compiled without optimisation (-O0) in the
# optimised build: every target made under tests/ (the test executables,
# their helper programs, the shared test main, the shared precompiled header
# and the view test runner). It is about 40 % of a clean build's compile
# time, most of it code generation at -O2; at -O0 it costs a third less, and
# the suite runs as fast, as the tests spend their time in the code they
# drive. That code (the application's libraries, the local core, the host
# program) and the benchmarks stay at -O2, so the program users start is
# still the one the tests ran. A precompiled header has to be made at the
# level of the units that include it (g++ 12 crashes otherwise): the shared
# header's target is among these targets, and a target's own header takes
# its options. Other build types (Sanitize) keep their own level. These
# targets are also linked by gold when the toolchain has it (see the top
# CMakeLists.txt).
function(mervanta_test_optimisation)
  mervanta_test_compiler(launcher)
  mervanta_targets_under(${CMAKE_CURRENT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O0>)
      if(launcher)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
      endif()
      mervanta_link_by_gold(${target})
    endif()
  endforeach()
endfunction()

# In the optimised build made with g++, the test programs' own code is
# compiled by clang++ when it is installed (through cmake/test_compiler.sh,
# behind ccache when the build uses it): at -O0 clang++ compiles these
# sources in about 60 % of g++'s time. The application's code, which
# the tests drive and users run, stays with g++. Both compilers follow the
# same C++ ABI and use the same standard library, so the test executables
# link and call into the libraries as before. Sets <out> to the launcher, or
# to nothing where the build keeps one compiler.
function(mervanta_test_compiler out)
  set(${out} "" PARENT_SCOPE)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  find_program(MERVANTA_TEST_CLANGXX clang++)
  if(NOT MERVANTA_TEST_CLANGXX)
    return()
  endif()
  set(${out} ${CMAKE_SOURCE_DIR}/cmake/test_compiler.sh ${MERVANTA_TEST_CLANGXX}
      ${CMAKE_CXX_COMPILER_LAUNCHER} -- PARENT_SCOPE)
endfunction()
