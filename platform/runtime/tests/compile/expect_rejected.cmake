# Compiles compile/misuse.cpp with each MISUSE: 0 must compile, every other must be rejected with
# the diagnostic named for it.
#   cmake -DCXX=<compiler> -DINCLUDE=<runtime include dir> -DSOURCE=<misuse.cpp> -P expect_rejected.cmake
set(cases "1|deleted")
function(compile misuse out_result out_text)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -Werror -Wall -I${INCLUDE} -DMISUSE=${misuse} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

compile(0 result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the correct use does not compile:\n${text}")
endif()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 misuse)
  list(GET parts 1 diagnostic)
  compile(${misuse} result text)
  if(result EQUAL 0)
    message(FATAL_ERROR "mistake ${misuse} compiles")
  endif()
  if(NOT text MATCHES "${diagnostic}")
    message(FATAL_ERROR "mistake ${misuse} is rejected without mentioning '${diagnostic}':\n${text}")
  endif()
endforeach()
message(STATUS "every mistake is rejected")
