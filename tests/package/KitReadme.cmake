# The kit's README as a user reads it: the files its table names are in the
# kit, and its quick-start recipes, run as written from the kit's folder,
# build clients that work.

# Fails unless every file or folder in the first column of the README's
# "What is inside" table is in the kit, <arch> read as arch.
function(termhoard_check_readme_files kit arch)
    file(STRINGS ${kit}/README.md rows REGEX "^\\| `")
    set(missing "")
    set(named 0)
    foreach(row IN LISTS rows)
        string(REGEX MATCH "^\\| ([^|]*)\\|" first_cell "${row}")
        string(REGEX MATCHALL "`[^`]+`" paths "${CMAKE_MATCH_1}")
        foreach(path IN LISTS paths)
            string(REPLACE "`" "" path "${path}")
            string(REPLACE "<arch>" "${arch}" path "${path}")
            math(EXPR named "${named} + 1")
            if(NOT EXISTS ${kit}/${path})
                list(APPEND missing ${path})
            endif()
        endforeach()
    endforeach()
    if(named EQUAL 0)
        message(FATAL_ERROR "the kit's README has no table of what is inside")
    endif()
    if(missing)
        message(FATAL_ERROR "the kit's README names what the kit lacks: ${missing}")
    endif()
endfunction()

# Runs each ```sh block of the kit's README whose first line is
# "# <recipe> (<kit_system> kit)" as written, with sh -eu in the kit's
# folder; "wine" there is runner. recipes lists the recipes that must be
# found. Each must end with 0 and print what its client prints when all went
# well: the example's listing, or the Go and Rust clients' last line.
function(termhoard_follow_readme kit kit_system runner work_dir recipes)
    file(READ ${kit}/README.md text)
    # Blocks are list items below; a ";" of their own would split one.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX MATCHALL "```sh\n[^`]*```" blocks "${text}")

    # "wine" in the recipes is this build's runner, which calls the real one.
    set(shims ${work_dir}/shims)
    file(MAKE_DIRECTORY ${shims})
    file(WRITE ${shims}/wine "#!/bin/sh\nPATH='$ENV{PATH}' exec '${runner}' \"$@\"\n")
    file(CHMOD ${shims}/wine PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    # Debian's compilers come before any of a user's own (rustup's rustc);
    # Go keeps its caches in the build and fetches nothing.
    set(environment
        PATH=${shims}:/usr/bin:$ENV{PATH}
        CMAKE_GENERATOR=${GENERATOR}
        GOCACHE=${work_dir}/../go-cache
        GOPATH=${work_dir}/../go-path
        GOPROXY=off
        GOFLAGS=-modcacherw)

    set(listing "0 red\n1 green\n0 red\n2 blue\n1 green\n3 distinct words:\n0 red\n1 green\n2 blue\n")
    set(found "")
    set(failed FALSE)
    foreach(block IN LISTS blocks)
        string(REPLACE "<semicolon>" ";" block "${block}")
        if(NOT block MATCHES "^```sh\n# ([^\n]+) \\(([a-z0-9]+) kit\\)\n(.*)```$")
            message(FATAL_ERROR "a recipe of the kit's README does not start with \"# <recipe> (<kit> kit)\":\n${block}")
        endif()
        set(recipe "${CMAKE_MATCH_1}")
        set(commands "${CMAKE_MATCH_3}")
        if(NOT CMAKE_MATCH_2 STREQUAL kit_system)
            continue()
        endif()
        list(APPEND found "${recipe}")
        string(MAKE_C_IDENTIFIER "${recipe}" script_name)
        file(WRITE ${work_dir}/${script_name}.sh "${commands}")
        execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} sh -eu ${work_dir}/${script_name}.sh
            WORKING_DIRECTORY ${kit}
            OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
        string(REPLACE "\r\n" "\n" output "${output}")
        message("${recipe} ended with ${result}:\n${output}${errors}")
        if(recipe MATCHES "^(Go|Rust)$")
            set(expected "all answers as expected\n")
        else()
            set(expected "${listing}")
        endif()
        string(LENGTH "${expected}" expected_length)
        string(LENGTH "${output}" output_length)
        set(ending "")
        if(output_length GREATER_EQUAL expected_length)
            math(EXPR start "${output_length} - ${expected_length}")
            string(SUBSTRING "${output}" ${start} -1 ending)
        endif()
        if(NOT result EQUAL 0)
            message(SEND_ERROR "the README's recipe \"${recipe}\" ended with ${result}, expected 0")
            set(failed TRUE)
        elseif(NOT ending STREQUAL expected)
            message(SEND_ERROR "the README's recipe \"${recipe}\" printed:\n${output}\nexpected it to end with:\n${expected}")
            set(failed TRUE)
        endif()
    endforeach()

    if(NOT found STREQUAL recipes)
        message(SEND_ERROR "the kit's README has the recipes \"${found}\" for the ${kit_system} kit, expected \"${recipes}\"")
        set(failed TRUE)
    endif()
    if(failed)
        message(FATAL_ERROR "some recipe of the kit's README failed")
    endif()
endfunction()
