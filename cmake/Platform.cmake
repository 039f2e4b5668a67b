# Compiler settings shared by every target, and the Wine runner for tests.
add_library(termhoard_platform INTERFACE)
target_compile_options(termhoard_platform INTERFACE -Wall -Wextra -Wpedantic)

if(WIN32)
    enable_language(RC)
    # No MinGW runtime DLL beside our binaries.
    add_link_options(-static -static-libgcc -static-libstdc++)
    target_link_libraries(termhoard_platform INTERFACE oleaut32 uuid)

    # The architecture's name in the client kit's folders.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(TERMHOARD_ARCH x64)
    else()
        set(TERMHOARD_ARCH x86)
    endif()

    # A runner and a prefix maker for one Wine prefix of the build.
    function(termhoard_wine_scripts suffix prefix winearch)
        set(TERMHOARD_WINEPREFIX ${prefix})
        set(TERMHOARD_WINEARCH ${winearch})
        foreach(script wine-run wine-prefix)
            configure_file(${PROJECT_SOURCE_DIR}/cmake/${script}.sh.in ${PROJECT_BINARY_DIR}/${script}${suffix}.sh
                FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                 WORLD_EXECUTE
                @ONLY)
        endforeach()
    endfunction()

    # Made without WINEARCH, the prefix is a 64-bit one, in which 32-bit
    # programs run as they do on 64-bit Windows.
    set(TERMHOARD_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
    termhoard_wine_scripts("" ${TERMHOARD_WINEPREFIX} "")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
    # 32-bit clients also run in a pure 32-bit prefix, as on 32-bit Windows.
    if(TERMHOARD_ARCH STREQUAL x86)
        set(TERMHOARD_WIN32_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix-win32)
        termhoard_wine_scripts(-win32 ${TERMHOARD_WIN32_WINEPREFIX} win32)
    endif()
endif()

if(TERMHOARD_SANITIZE)
    target_compile_options(termhoard_platform INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(termhoard_platform INTERFACE -fsanitize=address,undefined)
endif()

if(TERMHOARD_SANITIZE_THREAD)
    target_compile_options(termhoard_platform INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(termhoard_platform INTERFACE -fsanitize=thread)
endif()

# Tests: one ctest entry per test program. Under Wine every test needs the
# prefix, made once by a fixture before the tests run in parallel.
# The fixture "wine" is the build's own prefix, "wine_win32" the pure 32-bit
# one of a 32-bit build.
function(termhoard_wine_fixture fixture suffix prefix)
    add_test(NAME ${fixture}_prefix COMMAND ${PROJECT_BINARY_DIR}/wine-prefix${suffix}.sh serve)
    set_tests_properties(${fixture}_prefix PROPERTIES FIXTURES_SETUP ${fixture})
    add_test(NAME ${fixture}_server_stop COMMAND sh -c "WINEPREFIX=${prefix} wineserver -k || true")
    set_tests_properties(${fixture}_server_stop PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()
if(WIN32)
    termhoard_wine_fixture(wine "" ${TERMHOARD_WINEPREFIX})
    if(TERMHOARD_WIN32_WINEPREFIX)
        termhoard_wine_fixture(wine_win32 -win32 ${TERMHOARD_WIN32_WINEPREFIX})
    endif()
endif()

function(termhoard_add_test target)
    if(TERMHOARD_SANITIZE_THREAD)
        add_test(NAME ${target} COMMAND ${PROJECT_SOURCE_DIR}/cmake/without-aslr.sh $<TARGET_FILE:${target}>)
    else()
        add_test(NAME ${target} COMMAND ${target})
    endif()
    if(WIN32)
        set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()

# A 32-bit client run once more, in the pure 32-bit prefix (a no-op in other
# builds).
function(termhoard_add_win32_test target)
    if(TERMHOARD_WIN32_WINEPREFIX)
        add_test(NAME ${target}_win32 COMMAND ${PROJECT_BINARY_DIR}/wine-run-win32.sh $<TARGET_FILE:${target}>)
        set_tests_properties(${target}_win32 PROPERTIES FIXTURES_REQUIRED wine_win32)
    endif()
endfunction()

set(TERMHOARD_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
