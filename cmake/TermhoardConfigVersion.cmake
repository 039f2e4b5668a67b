# Whether this folder suits find_package's request: the version, of the
# same major version and no older than asked for, and the consumer's
# architecture, which must be here. An unsuitable folder sends find_package
# on to the next, so that the kits of both architectures may lie in one
# folder or in one folder each on CMAKE_PREFIX_PATH.
include(${CMAKE_CURRENT_LIST_DIR}/TermhoardVersion.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TermhoardArchitecture.cmake)
if(_termhoard_arch STREQUAL "" OR NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/../../../bin/${_termhoard_arch}/Termhoard.dll")
    set(PACKAGE_VERSION "${PACKAGE_VERSION}, but no Termhoard for ${CMAKE_SIZEOF_VOID_P}-byte pointers here")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
unset(_termhoard_arch)
