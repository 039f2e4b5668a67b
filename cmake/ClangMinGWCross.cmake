# Windows cross-compiled with clang for the MinGW target and linked by lld:
# what the shipped library is built with, since lld writes the PDB that
# Windows debuggers read beside the DWARF that gdb and winedbg read. The
# headers, libstdc++, libgcc and C runtime are those of the MinGW-w64 GCC
# installation (posix threads, needed by GoogleTest), linked statically as
# with GCC. Included by the toolchain files, which set TERMHOARD_MINGW_TRIPLE
# and CMAKE_SYSTEM_PROCESSOR.
#
# LLVM 16: lld 14 numbers the exports from 0, with an empty slot before
# NewTermhoard, and clang 14 writes its own command line, build folder and
# all, into every object's CodeView, so no two build folders give the same
# PDB (-gno-codeview-command-line came with 15).
set(CMAKE_SYSTEM_NAME Windows)

find_program(TERMHOARD_CLANG NAMES clang-16 REQUIRED)
find_program(TERMHOARD_CLANGXX NAMES clang++-16 REQUIRED)
find_program(TERMHOARD_LLD NAMES ld.lld-16 REQUIRED)
set(CMAKE_C_COMPILER ${TERMHOARD_CLANG})
set(CMAKE_CXX_COMPILER ${TERMHOARD_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${TERMHOARD_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${TERMHOARD_MINGW_TRIPLE})
# The binary tools of the MinGW-w64 binutils, as in the GCC build.
foreach(tool ar ranlib nm objcopy objdump addr2line dlltool strip windres)
    string(TOUPPER ${tool} TOOL)
    find_program(TERMHOARD_MINGW_${TOOL} ${TERMHOARD_MINGW_TRIPLE}-${tool} REQUIRED)
endforeach()
set(CMAKE_AR ${TERMHOARD_MINGW_AR})
set(CMAKE_RANLIB ${TERMHOARD_MINGW_RANLIB})
set(CMAKE_NM ${TERMHOARD_MINGW_NM})
set(CMAKE_OBJCOPY ${TERMHOARD_MINGW_OBJCOPY})
set(CMAKE_OBJDUMP ${TERMHOARD_MINGW_OBJDUMP})
set(CMAKE_ADDR2LINE ${TERMHOARD_MINGW_ADDR2LINE})
set(CMAKE_DLLTOOL ${TERMHOARD_MINGW_DLLTOOL})
set(CMAKE_STRIP ${TERMHOARD_MINGW_STRIP})
set(CMAKE_RC_COMPILER ${TERMHOARD_MINGW_WINDRES})

# clang does not take Debian's GCC folder (named 12-posix, not a version)
# for an installation of its own: it is named here, for the start files that
# register the unwind tables (-B), libstdc++'s headers and the libraries.
file(GLOB TERMHOARD_MINGW_GCC_DIRS /usr/lib/gcc/${TERMHOARD_MINGW_TRIPLE}/*-posix)
list(SORT TERMHOARD_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET TERMHOARD_MINGW_GCC_DIRS 0 TERMHOARD_MINGW_GCC_DIR)
set(cxx_headers ${TERMHOARD_MINGW_GCC_DIR}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${cxx_headers} ${cxx_headers}/${TERMHOARD_MINGW_TRIPLE} ${cxx_headers}/backward)
# libstdc++ of the posix-threads GCC calls winpthread, which GCC's driver
# adds by itself; lld takes an archive wherever it stands on the line.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld --ld-path=${TERMHOARD_LLD} -B${TERMHOARD_MINGW_GCC_DIR} -L${TERMHOARD_MINGW_GCC_DIR} -lpthread")
endforeach()

# lld writes the PDB of what ships (cmake/Reproducible.cmake).
set(TERMHOARD_LINKER_WRITES_PDB ON)

set(CMAKE_FIND_ROOT_PATH /usr/${TERMHOARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
