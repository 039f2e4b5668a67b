# The release zip as a user meets it: made by cpack from the build, checked
# against its SHA-256 file, unpacked into an empty folder, its files listed;
# the shipped DLL carries no debug information (that stays in the build
# tree); examples/ from the zip, built against the unpacked kit with MinGW,
# runs, and so do the MSVC-ABI clients built against its Termhoard.lib.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
termhoard_require_variables(BUILD_DIR WORK_DIR CPACK PACKAGE_NAME ARCH TOOLCHAIN_FILE MSVC_TOOLCHAIN_FILE
    MSVC_CONSUMER_DIR GENERATOR RUNNER OBJDUMP DEBUG_FILE)
include(${CMAKE_CURRENT_LIST_DIR}/../library/KitConsumer.cmake)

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
    bin/${ARCH}/Termhoard.dll
    bin/${ARCH}/Termhoard.tlb
    docs/abi.md
    examples/CMakeLists.txt
    examples/ListWords.c
    include/Termhoard.idl
    include/termhoard.h
    lib/${ARCH}/Termhoard.def
    lib/${ARCH}/Termhoard.lib
    lib/${ARCH}/libTermhoard.dll.a
    lib/cmake/Termhoard/TermhoardConfig.cmake
    lib/cmake/Termhoard/TermhoardConfigVersion.cmake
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
sections_of(${kit}/bin/${ARCH}/Termhoard.dll shipped)
list(FILTER shipped INCLUDE REGEX "^\\.debug_")
if(shipped)
    message(FATAL_ERROR "the shipped Termhoard.dll has debug sections: ${shipped}")
endif()
sections_of(${kit}/bin/${ARCH}/Termhoard.dll shipped)
if(NOT ".gnu_debuglink" IN_LIST shipped)
    message(FATAL_ERROR "the shipped Termhoard.dll names no symbols file; its sections: ${shipped}")
endif()
sections_of(${DEBUG_FILE} kept)
if(NOT ".debug_info" IN_LIST kept)
    message(FATAL_ERROR "${DEBUG_FILE} keeps no debug information; its sections: ${kept}")
endif()

set(RUNNERS ${RUNNER})
set(CONSUMER_DIR ${kit}/examples)
set(IMPORT_LIBRARY lib/${ARCH}/libTermhoard.dll.a)
set(PROGRAMS ListWords.exe)
termhoard_consume_kit(${kit} ${WORK_DIR}/example-build)

set(CONSUMER_DIR ${MSVC_CONSUMER_DIR})
set(TOOLCHAIN_FILE ${MSVC_TOOLCHAIN_FILE})
set(IMPORT_LIBRARY lib/${ARCH}/Termhoard.lib)
set(PROGRAMS msvc_c_client.exe msvc_cpp_client.exe ListWords.exe)
termhoard_consume_kit(${kit} ${WORK_DIR}/msvc-build)
