# Run as a script after a test program is built (tavi_register_gtests in
# tests/CMakeLists.txt): lists the program's GoogleTest cases and writes a
# CTest file with one test per suite, which runs the suite's cases in one
# process (--gtest_filter=<suite>.*).
#
#   cmake -D TEST_EXECUTABLE=<program> -D TEST_WORKING_DIR=<dir>
#         -D TEST_TIMEOUT=<s per case> -D TEST_PROPERTIES=<name;value;...>
#         [-D TEST_LAUNCHER=<program that runs the test program>]
#         -D DISCOVERY_TIMEOUT=<s> -D CTEST_FILE=<file> -P gtest_suites.cmake
#
# A suite's time-out is its cases' time-outs together, and so is its cost:
# CTest starts the costliest first while it has no times of its own, so the
# long suites do not come last.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                TIMEOUT ${DISCOVERY_TIMEOUT}
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# "Suite." starts a suite (a typed or parameterised one is followed by a
# comment); "  Case" is one of its cases.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()

set(out "")
set(launcher "")
if(TEST_LAUNCHER)
  set(launcher "[==[${TEST_LAUNCHER}]==] ")
endif()
foreach(suite IN LISTS suites)
  math(EXPR timeout "${cases_${suite}} * ${TEST_TIMEOUT}")
  string(APPEND out "add_test([==[${suite}]==] ${launcher}[==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
  string(APPEND out "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
                    " TIMEOUT ${timeout} COST ${timeout}")
  set(name "")
  foreach(item IN LISTS TEST_PROPERTIES)
    if(name STREQUAL "")
      set(name "${item}")
    else()
      string(APPEND out " ${name} [==[${item}]==]")
      set(name "")
    endif()
  endforeach()
  string(APPEND out ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${out}")
