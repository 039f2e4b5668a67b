# Builds what the package ships from the same sources in a second, fresh
# build folder (a path of another length), then compares the library files
# and every member of the two packages byte by byte with those of the build
# under test.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
termhoard_require_variables(SOURCE_DIR BUILD_DIR WORK_DIR CPACK PACKAGE_NAME TOOLCHAIN_FILE GENERATOR LIBRARY_FILES LIBRARY_FOLDER)

set(second ${WORK_DIR}/a-second-build-folder)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${second} -G ${GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
        -DCMAKE_BUILD_TYPE=Release
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${second} --target termhoard_package_contents
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(differences "")
# Appends to differences when the two files are not the same bytes.
macro(compare first_file second_file)
    file(SHA256 ${first_file} first_hash)
    file(SHA256 ${second_file} second_hash)
    if(NOT first_hash STREQUAL second_hash)
        string(APPEND differences "\n  ${first_file} (${first_hash})\n  ${second_file} (${second_hash})")
    endif()
endmacro()

string(REPLACE "|" ";" LIBRARY_FILES "${LIBRARY_FILES}")
foreach(name ${LIBRARY_FILES})
    compare(${BUILD_DIR}/${LIBRARY_FOLDER}/${name} ${second}/${LIBRARY_FOLDER}/${name})
endforeach()

termhoard_make_package(${BUILD_DIR} ${WORK_DIR}/first-package)
termhoard_make_package(${second} ${WORK_DIR}/second-package)
termhoard_unpack(${WORK_DIR}/first-package/${PACKAGE_NAME}.zip ${WORK_DIR}/first-unpacked first_files)
termhoard_unpack(${WORK_DIR}/second-package/${PACKAGE_NAME}.zip ${WORK_DIR}/second-unpacked second_files)
if(NOT first_files STREQUAL second_files)
    message(FATAL_ERROR "the packages hold different files:\n${first_files}\nand\n${second_files}")
endif()
foreach(member ${first_files})
    compare(${WORK_DIR}/first-unpacked/${member} ${WORK_DIR}/second-unpacked/${member})
endforeach()

if(differences)
    message(FATAL_ERROR "not the same bytes from two build folders:${differences}")
endif()
