# Helpers that register tests, the same in every build.

# The command that a test program of this build runs under, if any: Wine
# for Windows programs, a personality without address randomisation under
# ThreadSanitizer.
function(termhoard_test_runner out)
    if(WIN32)
        set(${out} ${CMAKE_CROSSCOMPILING_EMULATOR} PARENT_SCOPE)
    elseif(TERMHOARD_SANITIZE_THREAD)
        set(${out} ${PROJECT_SOURCE_DIR}/cmake/without-aslr.sh PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# A test program as one ctest entry named after it.
function(termhoard_add_test target)
    if(TERMHOARD_SANITIZE_THREAD)
        add_test(NAME ${target} COMMAND ${PROJECT_SOURCE_DIR}/cmake/without-aslr.sh $<TARGET_FILE:${target}>)
    else()
        # A program target: ctest runs it under the build's emulator.
        add_test(NAME ${target} COMMAND ${target})
    endif()
    if(WIN32)
        set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()

# termhoard_gtest_program(<program> [LABELS <label>...]): a gtest program
# that holds many suites (termhoard_gtest_sources adds them). ctest starts it
# once, as the entry <program>, which writes a report of every case and fails
# only when the program did not run to its end; each suite is an entry of its
# own that takes its result from that report. So a Windows build starts Wine
# once per program, not once per suite, and still lists and judges every
# suite by name.
function(termhoard_gtest_program program)
    cmake_parse_arguments(PARSE_ARGV 1 option "" "" LABELS)
    add_executable(${program})
    target_link_libraries(${program} PRIVATE GTest::gtest_main)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/${program}.json)
    termhoard_test_runner(runner)
    string(JOIN "|" runner ${runner})
    add_test(NAME ${program}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DRUNNER=${runner} -DREPORT=${report}
                "-DSUITES=$<JOIN:$<TARGET_PROPERTY:${program},TERMHOARD_GTEST_SUITES>,|>"
                -P ${PROJECT_SOURCE_DIR}/cmake/RunGtestProgram.cmake)
    set_tests_properties(${program} PROPERTIES FIXTURES_SETUP ${program}_report)
    if(WIN32)
        set_tests_properties(${program} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
    if(option_LABELS)
        set_tests_properties(${program} PROPERTIES LABELS "${option_LABELS}")
    endif()
    set_target_properties(${program} PROPERTIES
        TERMHOARD_GTEST_REPORT ${report} TERMHOARD_GTEST_LABELS "${option_LABELS}" TERMHOARD_GTEST_SUITES "")
endfunction()

# termhoard_gtest_sources(<program> <source>...): the sources join the
# program, and each suite they define (a TEST or TEST_F at the start of a
# line) gets its entry. The entries come from the sources when the build is
# configured, so no program runs while the build is made.
function(termhoard_gtest_sources program)
    target_sources(${program} PRIVATE ${ARGN})
    get_target_property(report ${program} TERMHOARD_GTEST_REPORT)
    get_target_property(labels ${program} TERMHOARD_GTEST_LABELS)
    foreach(source IN LISTS ARGN)
        get_filename_component(source ${source} ABSOLUTE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(STRINGS ${source} lines REGEX "^(TEST|TEST_F)\\(")
        set(suites "")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
        list(REMOVE_DUPLICATES suites)
        if(NOT suites)
            message(FATAL_ERROR "${source} defines no gtest suite")
        endif()
        # A suite spread over several sources is one entry.
        get_target_property(known ${program} TERMHOARD_GTEST_SUITES)
        list(REMOVE_ITEM suites ${known})
        set_property(TARGET ${program} APPEND PROPERTY TERMHOARD_GTEST_SUITES ${suites})
        foreach(suite IN LISTS suites)
            add_test(NAME ${suite}
                COMMAND ${CMAKE_COMMAND} -DREPORT=${report} -DSUITE=${suite}
                        -P ${PROJECT_SOURCE_DIR}/cmake/GtestSuiteResult.cmake)
            set_tests_properties(${suite} PROPERTIES FIXTURES_REQUIRED ${program}_report)
            if(labels)
                set_tests_properties(${suite} PROPERTIES LABELS "${labels}")
            endif()
        endforeach()
    endforeach()
endfunction()

# A 32-bit client run once more, in the pure 32-bit prefix (a no-op in other
# builds).
function(termhoard_add_win32_test target)
    if(TERMHOARD_WIN32_WINEPREFIX)
        add_test(NAME ${target}_win32 COMMAND ${PROJECT_BINARY_DIR}/wine-run-win32.sh $<TARGET_FILE:${target}>)
        set_tests_properties(${target}_win32 PROPERTIES FIXTURES_REQUIRED wine_win32)
    endif()
endfunction()

set(TERMHOARD_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
