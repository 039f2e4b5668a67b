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
foreach(installed ${IMPORT_LIBRARY} include/termhoard.h lib/cmake/Termhoard/TermhoardConfig.cmake
        lib/cmake/Termhoard/TermhoardConfigVersion.cmake)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

# A cross toolchain confines package searches to its own sysroot, so the
# package is named by its folder rather than through CMAKE_PREFIX_PATH.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${client_build} -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
        -DTermhoard_DIR=${prefix}/lib/cmake/Termhoard
    COMMAND_ERROR_IS_FATAL ANY)

# The link lines name the import library the package chose.
file(GLOB_RECURSE link_rules ${client_build}/*.ninja)
set(chosen "")
foreach(rules IN LISTS link_rules)
    file(STRINGS ${rules} lines REGEX "Termhoard\\.lib|libTermhoard\\.dll\\.a")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "[^ ]*(Termhoard\\.lib|libTermhoard\\.dll\\.a)" names "${line}")
        list(APPEND chosen ${names})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES chosen)
if(NOT chosen STREQUAL "${prefix}/${IMPORT_LIBRARY}")
    message(FATAL_ERROR "the package gave the consumer \"${chosen}\", expected \"${prefix}/${IMPORT_LIBRARY}\"")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${client_build} COMMAND_ERROR_IS_FATAL ANY)

set(listing "0 red\n1 green\n0 red\n2 blue\n1 green\n3 distinct words:\n0 red\n1 green\n2 blue\n")
set(failed FALSE)
foreach(runner IN LISTS RUNNERS)
    foreach(program IN LISTS PROGRAMS)
        execute_process(COMMAND ${runner} ${client_build}/${program}
            OUTPUT_VARIABLE output
            ERROR_VARIABLE errors
            RESULT_VARIABLE result)
        string(REPLACE "\r\n" "\n" output "${output}")
        message("${program} (${runner}) ended with ${result}:\n${output}${errors}")
        if(NOT result EQUAL 0)
            message(SEND_ERROR "${program} under ${runner} ended with ${result}, expected 0")
            set(failed TRUE)
        elseif(program STREQUAL "ListWords.exe" AND NOT output STREQUAL listing)
            message(SEND_ERROR "${program} under ${runner} printed:\n${output}\nexpected:\n${listing}")
            set(failed TRUE)
        endif()
    endforeach()
endforeach()
if(failed)
    message(FATAL_ERROR "some program failed")
endif()
