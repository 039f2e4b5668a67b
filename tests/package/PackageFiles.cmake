# Shared by the package tests: their arguments, making the packages of a
# build and unpacking them.

# Stops the test when one of the named variables was not passed with -D.
function(termhoard_require_variables)
    foreach(required ${ARGN})
        if(NOT DEFINED ${required})
            message(FATAL_ERROR "${required} is not set")
        endif()
    endforeach()
endfunction()

# Builds the target "package" of a configured build, as a user makes the
# release, and copies the zips and their checksum files into output_dir.
function(termhoard_make_package build_dir output_dir)
    file(REMOVE_RECURSE ${output_dir})
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} --target package
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "building the package of ${build_dir} ended with ${result}:\n${output}")
    endif()
    foreach(name ${PACKAGE_NAME}.zip ${PACKAGE_NAME}-symbols.zip)
        file(COPY ${build_dir}/${name} ${build_dir}/${name}.sha256 DESTINATION ${output_dir})
    endforeach()
endfunction()

# Unpacks zip into the folder into_dir (emptied first unless KEEP is given);
# files_variable receives the sorted paths of every file in it, relative to
# into_dir.
function(termhoard_unpack zip into_dir files_variable)
    if(NOT "KEEP" IN_LIST ARGN)
        file(REMOVE_RECURSE ${into_dir})
    endif()
    file(MAKE_DIRECTORY ${into_dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${into_dir}
        COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${into_dir} ${into_dir}/*)
    list(SORT files)
    set(${files_variable} ${files} PARENT_SCOPE)
endfunction()

# Fails unless the SHA-256 file beside zip names it with its hash.
function(termhoard_check_checksum zip)
    get_filename_component(name ${zip} NAME)
    file(READ ${zip}.sha256 checksum_line)
    file(SHA256 ${zip} checksum)
    if(NOT checksum_line STREQUAL "${checksum}  ${name}\n")
        message(FATAL_ERROR "${name}.sha256 says\n${checksum_line}\nbut the zip's SHA-256 is ${checksum}")
    endif()
endfunction()
