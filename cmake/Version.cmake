# TERMHOARD_HEADER_VERSION: major.minor.patch as the public header's version
# macros give it, so that the header, the version resource and the package
# names all follow the header. Read before project(), which takes it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../include/termhoard.h termhoard_version_lines
    REGEX "^#define TERMHOARD_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
set(TERMHOARD_HEADER_VERSION "")
foreach(part MAJOR MINOR PATCH)
    set(number "")
    foreach(line IN LISTS termhoard_version_lines)
        if(line MATCHES "^#define TERMHOARD_VERSION_${part} ([0-9]+)$")
            set(number ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(number STREQUAL "")
        message(FATAL_ERROR "include/termhoard.h defines no TERMHOARD_VERSION_${part}")
    endif()
    list(APPEND TERMHOARD_HEADER_VERSION ${number})
endforeach()
list(JOIN TERMHOARD_HEADER_VERSION . TERMHOARD_HEADER_VERSION)
unset(termhoard_version_lines)
