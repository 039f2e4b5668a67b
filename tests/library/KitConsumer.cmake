# The consumer half of the kit tests: configures the consumer project
# CONSUMER_DIR against the kit at prefix with TOOLCHAIN_FILE and GENERATOR,
# checks that the package handed it IMPORT_LIBRARY (relative to prefix),
# builds it, and runs each of PROGRAMS (a list) with each of RUNNERS (a
# list). ListWords.exe must print the example's listing; every other program
# must end with 0.
function(termhoard_consume_kit prefix client_build)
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
endfunction()
