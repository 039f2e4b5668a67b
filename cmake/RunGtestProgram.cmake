# Runs one gtest program (PROGRAM, under RUNNER when set) so that it writes
# its JSON report to REPORT, from which the entry of each of its SUITES takes
# its result. Succeeds when the program ran to its end: it ended with 0, or
# with gtest's 1 for failed cases that its report then holds (their suites
# fail). Anything else fails: a crash, even after every case passed, no
# report, or a suite in the report that has no entry of its own.
cmake_minimum_required(VERSION 3.25)
foreach(required PROGRAM REPORT SUITES)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()
string(REPLACE "|" ";" RUNNER "${RUNNER}")
string(REPLACE "|" ";" SUITES "${SUITES}")

file(REMOVE ${REPORT})
# Named from the folder it runs in: a Windows program reads a path from the
# root as one on its current drive, not on the drive of the build.
get_filename_component(report_folder ${REPORT} DIRECTORY)
get_filename_component(report_name ${REPORT} NAME)
execute_process(COMMAND ${RUNNER} ${PROGRAM} --gtest_output=json:${report_name}
    WORKING_DIRECTORY ${report_folder}
    RESULT_VARIABLE result)

if(NOT EXISTS ${REPORT})
    message(FATAL_ERROR "${PROGRAM} ended with ${result} and wrote no report")
endif()
file(READ ${REPORT} report)
string(JSON suite_count LENGTH "${report}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(s RANGE ${last_suite})
    string(JSON name GET "${report}" testsuites ${s} name)
    if(NOT name IN_LIST SUITES)
        message(FATAL_ERROR "the suite ${name} has no entry of its own, so its result would go unseen "
                            "(the suites come from lines that begin with TEST( or TEST_F()")
    endif()
endforeach()
string(JSON failed GET "${report}" failures)
if(result STREQUAL "0" AND failed EQUAL 0)
    return()
endif()
if(result STREQUAL "1" AND failed GREATER 0)
    message("${failed} case(s) failed; the entries of their suites say which")
    return()
endif()
message(FATAL_ERROR "${PROGRAM} ended with ${result}, its report counts ${failed} failed case(s)")
