# Termhoard.tlb, the type library of idl/Termhoard.idl, compiled by widl for
# the target's pointer size. oaidl.idl comes with Wine's development headers,
# stdole2.tlb (which the library imports IUnknown from) with Wine itself.
find_program(TERMHOARD_WIDL NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-widl i686-w64-mingw32-widl widl REQUIRED)
find_path(TERMHOARD_OAIDL_DIR oaidl.idl
    PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TERMHOARD_STDOLE2_DIR stdole2.tlb
    PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/i386-windows
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

# termhoard_type_library(<output .tlb>): the rule that makes it.
function(termhoard_type_library output)
    set(idl ${PROJECT_SOURCE_DIR}/idl/Termhoard.idl)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(architecture --win64)
    else()
        set(architecture --win32)
    endif()
    # widl writes the time it ran into the library; the stamp step makes it a
    # fixed one (TERMHOARD_SOURCE_DATE_EPOCH), so that the same IDL gives the
    # same bytes.
    add_custom_command(OUTPUT ${output}
        COMMAND ${TERMHOARD_WIDL} ${architecture} -t
            -I ${TERMHOARD_OAIDL_DIR} -L ${TERMHOARD_STDOLE2_DIR}
            -o ${output}.unstamped ${idl}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/typelib_stamp.py
            ${output}.unstamped ${output} ${TERMHOARD_SOURCE_DATE_EPOCH}
        DEPENDS ${idl} ${PROJECT_SOURCE_DIR}/cmake/typelib_stamp.py
        COMMENT "Compiling the type library ${output}"
        VERBATIM
    )
endfunction()
