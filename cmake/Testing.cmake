# Helpers that register tests, the same in every build.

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

# termhoard_gtest_program(<program> <source>... [LABELS <label>...]): a gtest
# program of many suites, one ctest entry named after it. It runs as one process (under
# Wine, one start per program), so a failed case and a crash fail the entry
# alike; `--gtest_filter` runs one suite of it by hand.
function(termhoard_gtest_program program)
    cmake_parse_arguments(PARSE_ARGV 1 option "" "" LABELS)
    add_executable(${program} ${option_UNPARSED_ARGUMENTS})
    target_link_libraries(${program} PRIVATE GTest::gtest_main)
    termhoard_add_test(${program})
    if(option_LABELS)
        set_tests_properties(${program} PROPERTIES LABELS "${option_LABELS}")
    endif()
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
