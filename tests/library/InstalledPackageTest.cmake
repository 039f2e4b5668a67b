# Installs one or more builds into one fresh prefix (a two-architecture kit
# when given a 32-bit and a 64-bit build), configures a consumer project of
# its own against that prefix with the consumer's toolchain, checks that the
# package handed it the expected import library, builds it, and runs each of
# its programs with each runner. ListWords.exe must print the example's
# listing; every other program must end with 0.
foreach(required BUILD_DIRS WORK_DIR CONSUMER_DIR TOOLCHAIN_FILE GENERATOR IMPORT_LIBRARY PROGRAMS RUNNERS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

# Lists come joined by "|".
foreach(list BUILD_DIRS PROGRAMS RUNNERS)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

set(prefix ${WORK_DIR}/prefix)
set(client_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

foreach(build_dir IN LISTS BUILD_DIRS)
    if(NOT EXISTS ${build_dir}/CMakeCache.txt)
        message(FATAL_ERROR "${build_dir} is not built (build its preset first)")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(installed ${IMPORT_LIBRARY} include/termhoard.h include/Termhoard.idl
        lib/cmake/Termhoard/TermhoardConfig.cmake lib/cmake/Termhoard/TermhoardConfigVersion.cmake)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/KitConsumer.cmake)
termhoard_consume_kit(${prefix} ${client_build})
