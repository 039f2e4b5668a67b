# The compiler and linker settings every target of ours shares, through the
# target termhoard_platform, and the architecture's name.
add_library(termhoard_platform INTERFACE)
target_compile_options(termhoard_platform INTERFACE -Wall -Wextra -Wpedantic)

if(WIN32)
    enable_language(RC)
    # No MinGW runtime DLL beside our binaries.
    add_link_options(-static)
    target_link_libraries(termhoard_platform INTERFACE oleaut32 uuid)

    # Release code as fast as GCC's where clang's defaults fall behind (the
    # benchmark's --baseline-compiler gcc sets the two side by side): at its
    # usual threshold clang leaves the bag's spread, into which the keyed
    # branch is inlined, out of line, and its unrolled loops cost more than
    # they save on strings of a few words.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(termhoard_platform INTERFACE
            "$<$<CONFIG:Release>:-fno-unroll-loops;SHELL:-mllvm -inline-threshold=1000>")
    endif()

    # The architecture's name in the client kit's folders.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(TERMHOARD_ARCH x64)
    else()
        set(TERMHOARD_ARCH x86)
    endif()
endif()

if(TERMHOARD_SANITIZE)
    target_compile_options(termhoard_platform INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(termhoard_platform INTERFACE -fsanitize=address,undefined)
endif()

# The coverage libFuzzer steers by, for the code it fuzzes (the core and the
# differential run link it); the rest of the build compiles without it, and
# the fuzzer's own program links libFuzzer itself.
add_library(termhoard_fuzz_coverage INTERFACE)
if(TERMHOARD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TERMHOARD_FUZZ needs clang, for libFuzzer (the asan preset sets it)")
    endif()
    target_compile_options(termhoard_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()

if(TERMHOARD_SANITIZE_THREAD)
    target_compile_options(termhoard_platform INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(termhoard_platform INTERFACE -fsanitize=thread)
endif()
