# Windows programs of the build run under Wine, each build in prefixes of its
# own: a runner and a prefix maker per prefix (wine-run.sh, wine-prefix.sh),
# the runner as the emulator of every test program, and the ctest fixtures
# that make each prefix before the tests and stop its server after them.
if(NOT WIN32)
    return()
endif()

# A runner and a prefix maker for one Wine prefix of the build.
function(termhoard_wine_scripts suffix prefix winearch)
    set(TERMHOARD_WINEPREFIX ${prefix})
    set(TERMHOARD_WINEARCH ${winearch})
    set(TERMHOARD_WITHOUT_ASLR ${PROJECT_SOURCE_DIR}/cmake/without-aslr.sh)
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

# Under Wine every test needs the prefix, made once by a fixture before the
# tests run in parallel. The fixture "wine" is the build's own prefix,
# "wine_win32" the pure 32-bit one of a 32-bit build.
function(termhoard_wine_fixture fixture suffix)
    add_test(NAME ${fixture}_prefix COMMAND ${PROJECT_BINARY_DIR}/wine-prefix${suffix}.sh serve)
    set_tests_properties(${fixture}_prefix PROPERTIES FIXTURES_SETUP ${fixture})
    add_test(NAME ${fixture}_server_stop COMMAND ${PROJECT_BINARY_DIR}/wine-prefix${suffix}.sh stop)
    set_tests_properties(${fixture}_server_stop PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()
termhoard_wine_fixture(wine "")
if(TERMHOARD_WIN32_WINEPREFIX)
    termhoard_wine_fixture(wine_win32 -win32)
endif()
