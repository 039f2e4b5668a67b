# Makes the release zips of a configured and built Windows build, run as
#   cmake -DBUILD_DIR=<build> -DOUTPUT_DIR=<folder> -DPACKAGE_NAME=<name>
#         -DPACKAGE_FOLDER=<folder name> -DPYTHON=<python3>
#         -DSOURCE_DATE_EPOCH=<seconds> -P MakePackage.cmake
# OUTPUT_DIR receives <name>.zip, the kit (what `cmake --install` lays out),
# and <name>-symbols.zip, the symbols files that the kit's binaries name
# through their debug links, each with its SHA-256 file. Both zips hold one
# folder, <folder name>, so the symbols unpack beside the binaries they
# belong to, and the other architecture's zips into the same folder.
cmake_minimum_required(VERSION 3.25)
foreach(required BUILD_DIR OUTPUT_DIR PACKAGE_NAME PACKAGE_FOLDER PYTHON SOURCE_DATE_EPOCH)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

set(staging ${OUTPUT_DIR}/package-staging)

# Installs one component of the build into its own folder PACKAGE_FOLDER and zips
# that folder as <zip_name>.zip with its SHA-256 file.
function(termhoard_zip_component component zip_name)
    set(folder ${staging}/${component}/${PACKAGE_FOLDER})
    file(REMOVE_RECURSE ${staging}/${component})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${folder} --component ${component}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(zip ${OUTPUT_DIR}/${zip_name}.zip)
    execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.py ${folder} ${zip} ${SOURCE_DATE_EPOCH}
        COMMAND_ERROR_IS_FATAL ANY)
    file(SHA256 ${zip} checksum)
    file(WRITE ${zip}.sha256 "${checksum}  ${zip_name}.zip\n")
    message(STATUS "made ${zip}")
endfunction()

# Install rules that name no component belong to "Unspecified": the kit.
termhoard_zip_component(Unspecified ${PACKAGE_NAME})
termhoard_zip_component(Symbols ${PACKAGE_NAME}-symbols)
file(REMOVE_RECURSE ${staging})
