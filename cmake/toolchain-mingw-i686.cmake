# 32-bit (x86) Windows, cross-compiled with MinGW-w64; see MinGWCross.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TERMHOARD_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGWCross.cmake)
