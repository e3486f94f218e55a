# cmake -D PROGRAM=<test program> -D OUT=<file> -P TwListSuites.cmake
# Writes the names of the program's GoogleTest suites to OUT, one a line.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()
# Suite lines start in the first column and end with a dot (typed suites add
# "  # TypeParam = ..."); test lines are indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." found "${listing}")
set(text "")
foreach(line IN LISTS found)
  string(REGEX REPLACE "^\n?(.*)\\.$" "\\1" suite "${line}")
  string(APPEND text "${suite}\n")
endforeach()
file(WRITE ${OUT} "${text}")
