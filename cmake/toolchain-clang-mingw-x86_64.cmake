# 64-bit (x64) Windows, cross-compiled with clang for MinGW-w64 and linked by lld:
# what ships; see ClangMinGWCross.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TERMHOARD_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/ClangMinGWCross.cmake)
