# Makes the Wine prefix of a test run afresh: Wine's default set-up, then
# the null graphics driver, so that test programs make windows without a
# display. Run by CTest as the fixture that the Windows test programs need.
# With -DSTOP=ON it ends the prefix's Wine server instead (which is no
# failure when the server has ended by itself).
set(env ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY WINEPREFIX=${PREFIX} WINEDEBUG=-all)
if(STOP)
  execute_process(COMMAND ${env} ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
  return()
endif()
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${env} ${WINEBOOT} -i RESULT_VARIABLE booted OUTPUT_QUIET ERROR_QUIET)
if(NOT booted EQUAL 0)
  message(FATAL_ERROR "wineboot -i failed (${booted})")
endif()
execute_process(COMMAND ${env} ${WINE} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
  RESULT_VARIABLE set OUTPUT_QUIET ERROR_QUIET)
if(NOT set EQUAL 0)
  message(FATAL_ERROR "setting Wine's null graphics driver failed (${set})")
endif()
# The desktop process that started with the default driver goes with the
# server; the next program starts them again with the null driver.
execute_process(COMMAND ${env} ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
