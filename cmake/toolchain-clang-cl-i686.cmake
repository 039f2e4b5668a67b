# 32-bit Windows, MSVC ABI (clang-cl, lld-link); see ClangClCross.cmake.
set(TERMHOARD_CLANG_CL_TARGET i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/ClangClCross.cmake)
