# The release zip as a user meets it: made by cpack from the build, checked
# against its SHA-256 file, unpacked into an empty folder, its files listed;
# the shipped DLL carries no debug information (that stays in the build
# tree); examples/ from the zip, built against the unpacked kit, runs.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
termhoard_require_variables(BUILD_DIR WORK_DIR CPACK PACKAGE_NAME TOOLCHAIN_FILE GENERATOR RUNNER OBJDUMP DEBUG_FILE)
include(${CMAKE_CURRENT_LIST_DIR}/../library/ExampleClient.cmake)

set(output ${WORK_DIR}/package)
set(zip ${output}/${PACKAGE_NAME}.zip)
termhoard_make_package(${BUILD_DIR} ${output})

file(READ ${zip}.sha256 checksum_line)
file(SHA256 ${zip} checksum)
if(NOT checksum_line STREQUAL "${checksum}  ${PACKAGE_NAME}.zip\n")
    message(FATAL_ERROR "${PACKAGE_NAME}.zip.sha256 says\n${checksum_line}\nbut the zip's SHA-256 is ${checksum}")
endif()

set(unpacked ${WORK_DIR}/unpacked)
termhoard_unpack(${zip} ${unpacked} files)
set(expected
    bin/Termhoard.dll
    bin/Termhoard.tlb
    docs/abi.md
    examples/CMakeLists.txt
    examples/ListWords.c
    include/Termhoard.idl
    include/termhoard.h
    lib/Termhoard.def
    lib/cmake/Termhoard/TermhoardConfig.cmake
    lib/cmake/Termhoard/TermhoardConfigVersion.cmake
    lib/cmake/Termhoard/TermhoardTargets-release.cmake
    lib/cmake/Termhoard/TermhoardTargets.cmake
    lib/libTermhoard.dll.a
    LICENSE
    README.md
)
list(TRANSFORM expected PREPEND ${PACKAGE_NAME}/)
list(SORT expected)
if(NOT files STREQUAL expected)
    string(REPLACE ";" "\n  " files_text "${files}")
    string(REPLACE ";" "\n  " expected_text "${expected}")
    message(FATAL_ERROR "the zip holds\n  ${files_text}\nexpected\n  ${expected_text}")
endif()
set(kit ${unpacked}/${PACKAGE_NAME})

# Section names of the shipped DLL and of the symbols file the build keeps.
function(sections_of file variable)
    execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\\.[a-z_]+" names "${table}")
    set(${variable} ${names} PARENT_SCOPE)
endfunction()
sections_of(${kit}/bin/Termhoard.dll shipped)
list(FILTER shipped INCLUDE REGEX "^\\.debug_")
if(shipped)
    message(FATAL_ERROR "the shipped Termhoard.dll has debug sections: ${shipped}")
endif()
sections_of(${kit}/bin/Termhoard.dll shipped)
if(NOT ".gnu_debuglink" IN_LIST shipped)
    message(FATAL_ERROR "the shipped Termhoard.dll names no symbols file; its sections: ${shipped}")
endif()
sections_of(${DEBUG_FILE} kept)
if(NOT ".debug_info" IN_LIST kept)
    message(FATAL_ERROR "${DEBUG_FILE} keeps no debug information; its sections: ${kept}")
endif()

termhoard_build_and_run_example(${kit}/examples ${kit}/lib/cmake/Termhoard ${WORK_DIR}/example-build)
