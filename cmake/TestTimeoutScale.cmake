# Included by CTest (not by CMake) when it reads the test list of a sanitized
# build. Sanitized code runs several times slower than the optimised build, so
# when MERVANTA_TEST_TIMEOUT_SCALE is set (scripts/sanitize sets it) every
# test's time limit is multiplied by it; without the variable nothing changes.
# It replaces the set_tests_properties command CTest runs for each test and
# hands every argument on unchanged except the value of TIMEOUT.
if(NOT "$ENV{MERVANTA_TEST_TIMEOUT_SCALE}" MATCHES "^[1-9][0-9]*$")
  return()
endif()

function(set_tests_properties)
  set(call "_set_tests_properties(")
  set(in_properties FALSE)
  set(is_name TRUE)
  set(scale_value FALSE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    set(arg "${ARGV${i}}")
    if(scale_value AND arg MATCHES "^[0-9]+$")
      math(EXPR arg "${arg} * $ENV{MERVANTA_TEST_TIMEOUT_SCALE}")
    endif()
    set(scale_value FALSE)
    if(in_properties)
      # After PROPERTIES the arguments alternate: name, value.
      if(is_name AND arg STREQUAL "TIMEOUT")
        set(scale_value TRUE)
      endif()
      if(is_name)
        set(is_name FALSE)
      else()
        set(is_name TRUE)
      endif()
    elseif(arg STREQUAL "PROPERTIES")
      set(in_properties TRUE)
    endif()
    # A bracket argument keeps the value exactly, semicolons included.
    string(APPEND call " [==[${arg}]==]")
  endforeach()
  cmake_language(EVAL CODE "${call})")
endfunction()
