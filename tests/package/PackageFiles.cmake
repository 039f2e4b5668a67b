# Shared by the package tests: their arguments, making a package with cpack
# and unpacking it.

# Stops the test when one of the named variables was not passed with -D.
function(termhoard_require_variables)
    foreach(required ${ARGN})
        if(NOT DEFINED ${required})
            message(FATAL_ERROR "${required} is not set")
        endif()
    endforeach()
endfunction()

# Runs cpack on a configured build; the zip lands in output_dir.
function(termhoard_make_package build_dir output_dir)
    file(REMOVE_RECURSE ${output_dir})
    execute_process(COMMAND ${CPACK} --config ${build_dir}/CPackConfig.cmake -B ${output_dir}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cpack for ${build_dir} ended with ${result}:\n${output}")
    endif()
endfunction()

# Unpacks zip into the empty folder into_dir; files_variable receives the
# sorted paths of every file in it, relative to into_dir.
function(termhoard_unpack zip into_dir files_variable)
    file(REMOVE_RECURSE ${into_dir})
    file(MAKE_DIRECTORY ${into_dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${into_dir}
        COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${into_dir} ${into_dir}/*)
    list(SORT files)
    set(${files_variable} ${files} PARENT_SCOPE)
endfunction()
