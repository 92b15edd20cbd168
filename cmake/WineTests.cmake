# The Qt-free Windows files, built with mingw-w64 into small console test
# programs that CTest runs under Wine. Wine runs them without a display: the
# prefix (in the build tree, made afresh once per test run by the fixture
# test win32_wine_prefix) uses Wine's null graphics driver, so windows are
# made and receive messages without an X server. Without mingw-w64 nothing
# here is built; without Wine the programs are still built (so the files
# compile against the Windows headers) but not run.

find_program(MINGW_CXX x86_64-w64-mingw32-g++)
find_program(WINE_PROGRAM wine)
find_program(WINEBOOT_PROGRAM wineboot)
find_program(WINESERVER_PROGRAM wineserver)
set(MERVANTA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(MERVANTA_WIN32_FLAGS -std=c++20 -Wall -Wextra -Wpedantic -Werror -D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE
  -I${CMAKE_SOURCE_DIR} -I${CMAKE_SOURCE_DIR}/api/include)

if(MINGW_CXX AND WINE_PROGRAM AND WINEBOOT_PROGRAM AND WINESERVER_PROGRAM AND NOT TEST win32_wine_prefix)
  add_test(NAME win32_wine_prefix
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${MERVANTA_WINE_PREFIX} -DWINE=${WINE_PROGRAM} -DWINEBOOT=${WINEBOOT_PROGRAM}
      -DWINESERVER=${WINESERVER_PROGRAM} -P ${CMAKE_SOURCE_DIR}/cmake/wine_prefix.cmake)
  set_tests_properties(win32_wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS win32 TIMEOUT 120)
  # Wine's server stays a few seconds after the last program; it goes with
  # the run.
  add_test(NAME win32_wine_server_stop
    COMMAND ${CMAKE_COMMAND} -DSTOP=ON -DPREFIX=${MERVANTA_WINE_PREFIX} -DWINESERVER=${WINESERVER_PROGRAM}
      -P ${CMAKE_SOURCE_DIR}/cmake/wine_prefix.cmake)
  set_tests_properties(win32_wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS win32 TIMEOUT 30)
  set(MERVANTA_WINE_RUNS ON)
endif()

# mervanta_wine_test(<name> SOURCES <files> [LIBS <Windows libraries>] [ARGS <arguments>]
#                    [LAUNCHER <command>])
# Builds <name>.exe from the test source tst_<name>.cpp beside the calling
# CMakeLists.txt and the given sources (paths from the repository root), and
# runs it under Wine as the test <name>; with LAUNCHER, Wine is run by that
# command (which sets up what the program needs, e.g. a sound server), and
# the launcher's exit code 77 marks the test skipped.
function(mervanta_wine_test name)
  if(NOT MINGW_CXX)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;ARGS;LAUNCHER")
  set(sources ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp)
  set(depends ${sources} ${CMAKE_SOURCE_DIR}/tests/support/win32_check.h)
  foreach(source IN LISTS arg_SOURCES)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${source})
    string(REGEX REPLACE "\\.cpp$" ".h" header ${CMAKE_SOURCE_DIR}/${source})
    list(APPEND depends ${CMAKE_SOURCE_DIR}/${source})
    if(EXISTS ${header})
      list(APPEND depends ${header})
    endif()
  endforeach()
  set(libraries)
  foreach(library IN LISTS arg_LIBS)
    list(APPEND libraries -l${library})
  endforeach()
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
  # Linked statically: the program needs no DLL of the compiler's beside it.
  add_custom_command(OUTPUT ${program}
    COMMAND ${MINGW_CXX} ${MERVANTA_WIN32_FLAGS} -O1 -static ${sources} -o ${program} ${libraries}
    DEPENDS ${depends}
    COMMENT "Building the Windows test program ${name}.exe"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${program})
  if(MERVANTA_WINE_RUNS)
    add_test(NAME ${name} COMMAND ${arg_LAUNCHER} ${WINE_PROGRAM} ${program} ${arg_ARGS})
    if(arg_LAUNCHER)
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${MERVANTA_WINE_PREFIX};WINEDEBUG=-all"
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:"
      FIXTURES_REQUIRED wine_prefix LABELS win32 TIMEOUT 60)
  endif()
endfunction()

# mervanta_win32_compile_check(<name> <files>): for Windows files that cannot
# run under Wine, the test <name> compiles them against the Windows headers.
# One compiler run over a few files takes seconds alone and over a minute
# beside full builds: the limit is far beyond that.
function(mervanta_win32_compile_check name)
  if(NOT MINGW_CXX)
    return()
  endif()
  set(sources)
  foreach(source IN LISTS ARGN)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${source})
  endforeach()
  add_test(NAME ${name} COMMAND ${MINGW_CXX} ${MERVANTA_WIN32_FLAGS} -fsyntax-only ${sources})
  set_tests_properties(${name} PROPERTIES LABELS win32 TIMEOUT 600)
endfunction()
