# Compiler settings shared by every target, and the Wine runner for tests.
add_library(termhoard_platform INTERFACE)
target_compile_options(termhoard_platform INTERFACE -Wall -Wextra -Wpedantic)

if(WIN32)
    enable_language(RC)
    # No MinGW runtime DLL beside our binaries.
    add_link_options(-static -static-libgcc -static-libstdc++)
    target_link_libraries(termhoard_platform INTERFACE oleaut32 uuid)

    set(TERMHOARD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-prefix.sh.in ${CMAKE_BINARY_DIR}/wine-prefix.sh
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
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
if(WIN32)
    add_test(NAME wine_prefix COMMAND ${CMAKE_BINARY_DIR}/wine-prefix.sh serve)
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
    add_test(NAME wine_server_stop COMMAND sh -c "WINEPREFIX=${TERMHOARD_WINEPREFIX} wineserver -k || true")
    set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
endif()

function(termhoard_add_test target)
    if(TERMHOARD_SANITIZE_THREAD)
        add_test(NAME ${target} COMMAND ${CMAKE_SOURCE_DIR}/cmake/without-aslr.sh $<TARGET_FILE:${target}>)
    else()
        add_test(NAME ${target} COMMAND ${target})
    endif()
    if(WIN32)
        set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()

set(TERMHOARD_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

# A client that loads Termhoard.dll by name finds it beside itself, as an
# application ships it: one copy per build folder, renewed whenever the
# library is rebuilt (not only when the client is).
function(termhoard_library_beside target)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/Termhoard.dll)
    string(MD5 folder_id ${CMAKE_CURRENT_BINARY_DIR})
    set(copy_target termhoard_dll_${folder_id})
    if(NOT TARGET ${copy_target})
        add_custom_command(OUTPUT ${copy}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Termhoard> ${copy}
            DEPENDS Termhoard)
        add_custom_target(${copy_target} DEPENDS ${copy})
    endif()
    add_dependencies(${target} ${copy_target})
endfunction()
