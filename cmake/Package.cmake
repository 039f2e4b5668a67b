# The release package: `cmake --build --preset windows --target package`
# makes, in the build folder, Termhoard-<version>-win32.zip and
# Termhoard-<version>-win32-symbols.zip (the symbols files the shipped
# binaries name), each with its SHA-256 file; the 64-bit build makes the
# -win64 pair. All four hold one folder, Termhoard-<version>, and what is
# particular to an architecture lies in its own subfolders (bin/x86, lib/x86),
# so that they all unpack into one folder: the members two zips share are the
# same bytes. The kit zip holds what `cmake --install` lays
# out for its architecture (the library, its import libraries and .def, the
# type library, header and IDL, the CMake and pkg-config packages) and, for a
# user who only has the zip, the kit's README, the changelog, the ABI document,
# the examples and the licence. Both zips are the same bytes for the same
# sources (cmake/reproducible_zip.py).
if(NOT WIN32)
    return()
endif()
include(${PROJECT_SOURCE_DIR}/cmake/Reproducible.cmake)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# The licence's copyright line, which the DLL's version resource repeats.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TERMHOARD_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

install(FILES docs/kit/README.md LICENSE CHANGELOG.md DESTINATION .)
install(FILES docs/abi.md DESTINATION docs)
install(FILES examples/CMakeLists.txt examples/ListWords.c DESTINATION examples)
install(FILES examples/cpp/ListWords.cpp DESTINATION examples/cpp)
install(FILES examples/go/go.mod examples/go/main.go examples/go/termhoard.go examples/go/termhoard_test.go
    examples/go/timing.go DESTINATION examples/go)
install(FILES examples/go/ctiming/BatchTiming.c DESTINATION examples/go/ctiming)
install(FILES examples/rust/termhoard_client.rs DESTINATION examples/rust)

# pkg-config's view of the kit for MinGW-w64 clients, one file per
# architecture; its paths are relative to where it lies.
configure_file(${PROJECT_SOURCE_DIR}/cmake/termhoard.pc.in ${PROJECT_BINARY_DIR}/termhoard.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/termhoard.pc DESTINATION lib/${TERMHOARD_ARCH}/pkgconfig)

# What the package ships is built by this target (all of it is install rules
# of the targets it names), so that a package can be made without building
# the tests.
add_custom_target(termhoard_package_contents DEPENDS Termhoard termhoard_msvc_import_library)

# Windows kits name their architecture win32 or win64.
set(TERMHOARD_PACKAGE_SYSTEM_x86 win32)
set(TERMHOARD_PACKAGE_SYSTEM_x64 win64)
set(TERMHOARD_PACKAGE_FOLDER Termhoard-${PROJECT_VERSION})
set(TERMHOARD_PACKAGE_FILE_NAME ${TERMHOARD_PACKAGE_FOLDER}-${TERMHOARD_PACKAGE_SYSTEM_${TERMHOARD_ARCH}})
# The zips' own time stamps are the build's one moment, as are its binaries'.
set(TERMHOARD_MAKE_PACKAGE ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DPACKAGE_NAME=${TERMHOARD_PACKAGE_FILE_NAME}
    -DPACKAGE_FOLDER=${TERMHOARD_PACKAGE_FOLDER}
    -DPYTHON=${Python3_EXECUTABLE}
    -DSOURCE_DATE_EPOCH=${TERMHOARD_SOURCE_DATE_EPOCH}
)
# CMake keeps the name "package" for CPack while the build folder holds a
# CPack configuration; this build makes none, so one found there is stale.
file(REMOVE ${PROJECT_BINARY_DIR}/CPackConfig.cmake ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)
add_custom_target(package
    COMMAND ${TERMHOARD_MAKE_PACKAGE} -DOUTPUT_DIR=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/MakePackage.cmake
    DEPENDS termhoard_package_contents
    VERBATIM
)
