# Builds what the package ships from the same sources in a second, fresh
# build folder (a path of another length, later), then compares the library
# files, both zips and every member of them byte by byte with those of the
# build under test, and checks that the zips' time stamps are the build's
# SOURCE_DATE_EPOCH.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
termhoard_require_variables(SOURCE_DIR BUILD_DIR WORK_DIR PACKAGE_NAME TOOLCHAIN_FILE GENERATOR LIBRARY_FILES
    LIBRARY_FOLDER SOURCE_DATE_EPOCH PYTHON)

set(second ${WORK_DIR}/a-second-build-folder)
file(REMOVE_RECURSE ${WORK_DIR})
# The moment the build under test was configured with, whatever this
# process's environment says.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH}
        ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${second} -G ${GENERATOR}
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

# The zips' members first, which say where two zips differ, then the zips.
termhoard_make_package(${BUILD_DIR} ${WORK_DIR}/first-package)
termhoard_make_package(${second} ${WORK_DIR}/second-package)
foreach(zip ${PACKAGE_NAME}.zip ${PACKAGE_NAME}-symbols.zip)
    termhoard_unpack(${WORK_DIR}/first-package/${zip} ${WORK_DIR}/first-unpacked first_files)
    termhoard_unpack(${WORK_DIR}/second-package/${zip} ${WORK_DIR}/second-unpacked second_files)
    if(NOT first_files STREQUAL second_files)
        message(FATAL_ERROR "the ${zip}s hold different files:\n${first_files}\nand\n${second_files}")
    endif()
    foreach(member ${first_files})
        compare(${WORK_DIR}/first-unpacked/${member} ${WORK_DIR}/second-unpacked/${member})
    endforeach()
    compare(${WORK_DIR}/first-package/${zip} ${WORK_DIR}/second-package/${zip})
endforeach()

if(differences)
    message(FATAL_ERROR "not the same bytes from two build folders:${differences}")
endif()

# A zip's stamps are local times from 1980 on: SOURCE_DATE_EPOCH as UTC,
# the start of 1980 for anything earlier.
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
string(TIMESTAMP expected_stamp "%Y-%m-%d %H:%M:%S" UTC)
if(expected_stamp STRLESS "1980-01-01 00:00:00")
    set(expected_stamp "1980-01-01 00:00:00")
endif()
# zip time stamps have two-second steps.
string(REGEX MATCH "[0-9][0-9]$" seconds "${expected_stamp}")
math(EXPR even_seconds "${seconds} / 2 * 2")
string(REGEX REPLACE "[0-9][0-9]$" "" expected_stamp "${expected_stamp}")
if(even_seconds LESS 10)
    set(even_seconds "0${even_seconds}")
endif()
string(APPEND expected_stamp "${even_seconds}")
foreach(zip ${PACKAGE_NAME}.zip ${PACKAGE_NAME}-symbols.zip)
    execute_process(COMMAND ${PYTHON} -c
            "import sys, zipfile\nfor stamp in sorted({'%04d-%02d-%02d %02d:%02d:%02d' % i.date_time for i in zipfile.ZipFile(sys.argv[1]).infolist()}): print(stamp)"
            ${WORK_DIR}/first-package/${zip}
        OUTPUT_VARIABLE stamps OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT stamps STREQUAL expected_stamp)
        message(FATAL_ERROR "${zip}'s members are stamped ${stamps}, expected ${expected_stamp} from SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH}")
    endif()
endforeach()
