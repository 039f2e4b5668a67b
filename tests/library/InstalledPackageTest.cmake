# Installs the build into a fresh prefix, configures examples/ as a project
# of its own against that prefix with the same toolchain, builds it and runs
# the example.
foreach(required BUILD_DIR WORK_DIR EXAMPLES_DIR TOOLCHAIN_FILE GENERATOR RUNNER)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
set(client_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    COMMAND_ERROR_IS_FATAL ANY)
foreach(installed bin/Termhoard.dll lib/libTermhoard.dll.a lib/Termhoard.def include/termhoard.h
        lib/cmake/Termhoard/TermhoardConfig.cmake lib/cmake/Termhoard/TermhoardConfigVersion.cmake)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

# A cross toolchain confines package searches to its own sysroot, so the
# package is named by its folder rather than through CMAKE_PREFIX_PATH.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${client_build} -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=Release
        -DTermhoard_DIR=${prefix}/lib/cmake/Termhoard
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
