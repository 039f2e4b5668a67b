# Builds examples/ as a project of its own against a Termhoard package with
# the test build's toolchain, runs the example and checks what it prints.
# Needs TOOLCHAIN_FILE, GENERATOR and RUNNER.
function(termhoard_build_and_run_example examples_dir package_dir client_build)
    # A cross toolchain confines package searches to its own sysroot, so the
    # package is named by its folder rather than through CMAKE_PREFIX_PATH.
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${examples_dir} -B ${client_build} -G ${GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
            -DCMAKE_BUILD_TYPE=Release
            -DTermhoard_DIR=${package_dir}
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${client_build} COMMAND_ERROR_IS_FATAL ANY)

    execute_process(COMMAND ${RUNNER} ${client_build}/ListWords.exe
        OUTPUT_VARIABLE output
        RESULT_VARIABLE result)
    string(REPLACE "\r\n" "\n" output "${output}")
    set(expected "0 red\n1 green\n0 red\n2 blue\n1 green\n3 distinct words:\n0 red\n1 green\n2 blue\n")
    if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
        message(FATAL_ERROR "ListWords.exe ended with ${result} and printed:\n${output}\nexpected:\n${expected}")
    endif()
endfunction()
