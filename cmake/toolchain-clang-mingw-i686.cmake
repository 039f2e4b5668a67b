# 32-bit (x86) Windows, cross-compiled with clang for MinGW-w64 and linked by lld:
# what ships; see ClangMinGWCross.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TERMHOARD_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/ClangMinGWCross.cmake)
