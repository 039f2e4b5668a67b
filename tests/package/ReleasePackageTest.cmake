# The release zips as a user meets them: made by the build's package target,
# each checked against its SHA-256 file and unpacked into an empty folder;
# the kit holds what it should, and the files its README names; the ABI
# document names what the DLL imports; the shipped
# DLL carries no debug information, and its debug link names the file of the
# symbols zip, with that file's checksum; the README's recipes, run as
# written, build clients that work; and the MSVC-ABI clients, built against
# the kit's Termhoard.lib, run.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KitReadme.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DocumentedImports.cmake)
termhoard_require_variables(BUILD_DIR WORK_DIR PACKAGE_NAME KIT_SYSTEM ARCH MSVC_TOOLCHAIN_FILE
    MSVC_CONSUMER_DIR GENERATOR RUNNER OBJDUMP OBJCOPY PYTHON)
include(${CMAKE_CURRENT_LIST_DIR}/../library/KitConsumer.cmake)

set(output ${WORK_DIR}/package)
set(zip ${output}/${PACKAGE_NAME}.zip)
set(symbols_zip ${output}/${PACKAGE_NAME}-symbols.zip)
termhoard_make_package(${BUILD_DIR} ${output})
termhoard_check_checksum(${zip})
termhoard_check_checksum(${symbols_zip})

# Lists one per line, for messages.
function(lines_of list variable)
    string(REPLACE ";" "\n  " text "${list}")
    set(${variable} "  ${text}" PARENT_SCOPE)
endfunction()

# Fails unless the zip unpacked into its folder holds exactly the files
# expected, below the one folder PACKAGE_NAME.
function(check_members files expected)
    list(TRANSFORM expected PREPEND ${PACKAGE_NAME}/)
    list(SORT expected)
    if(NOT files STREQUAL expected)
        lines_of("${files}" files_text)
        lines_of("${expected}" expected_text)
        message(FATAL_ERROR "the zip holds\n${files_text}\nexpected\n${expected_text}")
    endif()
endfunction()

set(unpacked ${WORK_DIR}/unpacked)
termhoard_unpack(${zip} ${unpacked} files)
check_members("${files}" "bin/${ARCH}/Termhoard.dll;bin/${ARCH}/Termhoard.tlb;CHANGELOG.md;docs/abi.md;\
examples/CMakeLists.txt;examples/ListWords.c;examples/go/go.mod;examples/go/main.go;examples/go/termhoard.go;examples/go/timing.go;\
examples/rust/termhoard_client.rs;include/Termhoard.idl;include/termhoard.h;\
lib/${ARCH}/Termhoard.def;lib/${ARCH}/Termhoard.lib;lib/${ARCH}/libTermhoard.dll.a;lib/${ARCH}/pkgconfig/termhoard.pc;\
lib/cmake/Termhoard/TermhoardConfig.cmake;lib/cmake/Termhoard/TermhoardConfigVersion.cmake;LICENSE;README.md")
set(kit ${unpacked}/${PACKAGE_NAME})
termhoard_check_readme_files(${kit} ${ARCH})

# The symbols zip unpacks into the same folder, beside the DLL.
set(symbols_unpacked ${WORK_DIR}/symbols-unpacked)
termhoard_unpack(${symbols_zip} ${symbols_unpacked} symbol_files)
check_members("${symbol_files}" "bin/${ARCH}/Termhoard.dll.debug")
set(dll ${kit}/bin/${ARCH}/Termhoard.dll)
set(debug_file ${symbols_unpacked}/${PACKAGE_NAME}/bin/${ARCH}/Termhoard.dll.debug)

# Section names of a binary.
function(sections_of file variable)
    execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\\.[a-z_]+" names "${table}")
    set(${variable} ${names} PARENT_SCOPE)
endfunction()
sections_of(${dll} shipped)
set(debug_sections ${shipped})
list(FILTER debug_sections INCLUDE REGEX "^\\.debug_")
if(debug_sections)
    message(FATAL_ERROR "the shipped Termhoard.dll has debug sections: ${debug_sections}")
endif()
sections_of(${debug_file} kept)
if(NOT ".debug_info" IN_LIST kept)
    message(FATAL_ERROR "the symbols zip's Termhoard.dll.debug keeps no debug information; its sections: ${kept}")
endif()

# The debug link: the symbols file's name, zero bytes up to a multiple of 4,
# and the CRC-32 of the file, little-endian.
if(NOT ".gnu_debuglink" IN_LIST shipped)
    message(FATAL_ERROR "the shipped Termhoard.dll names no symbols file; its sections: ${shipped}")
endif()
execute_process(COMMAND ${OBJCOPY} --dump-section .gnu_debuglink=${WORK_DIR}/debuglink.bin ${dll} ${WORK_DIR}/dll-copy.dll
    COMMAND_ERROR_IS_FATAL ANY)
file(READ ${WORK_DIR}/debuglink.bin link HEX)
string(REGEX MATCH "^(([0-9a-f][1-9a-f]|[1-9a-f][0-9a-f])+)00" named "${link}")
set(link_name "${CMAKE_MATCH_1}")
string(LENGTH "${link}" link_length)
math(EXPR crc_start "${link_length} - 8")
string(SUBSTRING "${link}" ${crc_start} 8 crc_bytes)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" link_crc "${crc_bytes}")
string(HEX "Termhoard.dll.debug" expected_name)
execute_process(COMMAND ${PYTHON} -c "import sys, zlib; print('%08x' % zlib.crc32(open(sys.argv[1], 'rb').read()))" ${debug_file}
    OUTPUT_VARIABLE file_crc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT link_name STREQUAL expected_name OR NOT link_crc STREQUAL file_crc)
    message(FATAL_ERROR "the DLL's debug link is ${link} (name ${link_name}, CRC ${link_crc}); "
        "the symbols zip has Termhoard.dll.debug (${expected_name}) with CRC ${file_crc}")
endif()

termhoard_check_documented_imports(${dll} ${kit}/docs/abi.md ${ARCH} ${OBJDUMP})

# The README's recipes for this kit.
set(recipes_win32 "MinGW-w64;pkg-config;CMake;Go")
set(recipes_win64 "MinGW-w64;pkg-config;CMake;Go;Rust")
termhoard_follow_readme(${kit} ${KIT_SYSTEM} ${RUNNER} ${WORK_DIR}/readme "${recipes_${KIT_SYSTEM}}")

set(RUNNERS ${RUNNER})
set(CONSUMER_DIR ${MSVC_CONSUMER_DIR})
set(TOOLCHAIN_FILE ${MSVC_TOOLCHAIN_FILE})
set(IMPORT_LIBRARY lib/${ARCH}/Termhoard.lib)
set(PROGRAMS msvc_c_client.exe msvc_cpp_client.exe ListWords.exe)
# A fresh client build: the kit's files carry the zip's old time stamps, so
# a build left from an earlier run would keep its older copy of the DLL.
file(REMOVE_RECURSE ${WORK_DIR}/msvc-build)
termhoard_consume_kit(${kit} ${WORK_DIR}/msvc-build)
