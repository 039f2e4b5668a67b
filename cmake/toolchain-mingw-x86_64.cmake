# 64-bit (x64) Windows, cross-compiled with MinGW-w64; see MinGWCross.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TERMHOARD_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGWCross.cmake)
