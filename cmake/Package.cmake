# The release package: `cmake --build --preset windows --target package`
# makes Termhoard-<version>-win32.zip (one folder of that name inside) and
# its SHA-256 file beside it in the build folder; the 64-bit build makes
# Termhoard-<version>-win64.zip. A zip holds what `cmake --install` lays out
# for its architecture (the library, its import libraries and .def, the type
# library, header and IDL, the CMake package) and, for a user who only has
# the zip, the example, the README, the ABI document and the licence.
if(NOT WIN32)
    return()
endif()

# The licence's copyright line, which the DLL's version resource repeats.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TERMHOARD_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

install(FILES README.md LICENSE DESTINATION .)
install(FILES docs/abi.md DESTINATION docs)
install(FILES examples/CMakeLists.txt examples/ListWords.c DESTINATION examples)

# What the package ships is built by this target (all of it is install rules
# of the targets it names), so that a package can be made without building
# the tests.
add_custom_target(termhoard_package_contents DEPENDS Termhoard termhoard_msvc_import_library)

# Windows kits name their architecture win32 or win64.
set(TERMHOARD_PACKAGE_SYSTEM_x86 win32)
set(TERMHOARD_PACKAGE_SYSTEM_x64 win64)
set(TERMHOARD_PACKAGE_SYSTEM ${TERMHOARD_PACKAGE_SYSTEM_${TERMHOARD_ARCH}})
set(CPACK_PACKAGE_NAME Termhoard)
set(CPACK_PACKAGE_VENDOR "The Termhoard authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "An insertion-ordered bag of byte strings for Windows")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${TERMHOARD_PACKAGE_SYSTEM})
set(TERMHOARD_PACKAGE_FILE_NAME Termhoard-${PROJECT_VERSION}-${TERMHOARD_PACKAGE_SYSTEM})
set(CPACK_PACKAGE_FILE_NAME ${TERMHOARD_PACKAGE_FILE_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR ZIP)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
