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
foreach(installed bin/Termhoard.dll bin/Termhoard.tlb lib/libTermhoard.dll.a lib/Termhoard.def
        include/termhoard.h include/Termhoard.idl
        lib/cmake/Termhoard/TermhoardConfig.cmake lib/cmake/Termhoard/TermhoardConfigVersion.cmake)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ExampleClient.cmake)
termhoard_build_and_run_example(${EXAMPLES_DIR} ${prefix}/lib/cmake/Termhoard ${client_build})
