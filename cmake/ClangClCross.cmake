# Windows with the MSVC ABI from Linux: clang-cl compiles, lld-link links,
# and Wine's Windows and C runtime headers stand in for the Windows SDK's.
# Included by the toolchain files, which set TERMHOARD_CLANG_CL_TARGET. There
# are no SDK libraries: a project brings import libraries of its own for the
# system DLLs it calls (llvm-dlltool makes them from .def files).
set(CMAKE_SYSTEM_NAME Windows)
if(TERMHOARD_CLANG_CL_TARGET MATCHES "^x86_64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
    set(CMAKE_SYSTEM_PROCESSOR X86)
endif()

find_program(TERMHOARD_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
find_program(TERMHOARD_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(TERMHOARD_LLVM_LIB NAMES llvm-lib llvm-lib-14 REQUIRED)
find_program(TERMHOARD_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(TERMHOARD_LLVM_MT NAMES llvm-mt llvm-mt-14 REQUIRED)

set(CMAKE_C_COMPILER ${TERMHOARD_CLANG_CL})
set(CMAKE_CXX_COMPILER ${TERMHOARD_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${TERMHOARD_CLANG_CL_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${TERMHOARD_CLANG_CL_TARGET})
set(CMAKE_LINKER ${TERMHOARD_LLD_LINK})
set(CMAKE_AR ${TERMHOARD_LLVM_LIB})
set(CMAKE_RC_COMPILER ${TERMHOARD_LLVM_RC})
set(CMAKE_MT ${TERMHOARD_LLVM_MT})

set(TERMHOARD_WINE_HEADERS /usr/include/wine/wine CACHE PATH "Wine's Windows headers (libwine-dev)")
set(CMAKE_C_FLAGS_INIT "/imsvc ${TERMHOARD_WINE_HEADERS}/msvcrt /imsvc ${TERMHOARD_WINE_HEADERS}/windows")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
# Wine's headers define inline versions of interlocked functions that clang
# builds in under C++ (eight 64-bit ones for x86, one 128-bit one for x64);
# renamed, both stand.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL X86)
    set(TERMHOARD_WINE_INLINE_INTERLOCKED
        And64 CompareExchangePointer Decrement64 ExchangeAdd64 ExchangePointer Increment64 Or64 Xor64)
else()
    set(TERMHOARD_WINE_INLINE_INTERLOCKED CompareExchange128)
endif()
foreach(name IN LISTS TERMHOARD_WINE_INLINE_INTERLOCKED)
    string(APPEND CMAKE_CXX_FLAGS_INIT " /D_Interlocked${name}=WineInterlocked${name}")
endforeach()

# Without SDK libraries no test program links; libraries show the compiler works.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
