# The same sources give the same shipped bytes, whatever the build folder and
# whenever the build runs. Times that a tool insists on writing are
# TERMHOARD_SOURCE_DATE_EPOCH, taken from SOURCE_DATE_EPOCH when the build is
# configured (the start of 1970 without it).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TERMHOARD_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    set(TERMHOARD_SOURCE_DATE_EPOCH 0)
endif()

# termhoard_debug_information(<target>): compiles the target's code with
# debug information at its optimisation (-g changes no instruction), so that
# a debugger or symbolizer names the file and line of its functions. It
# records source files from the source folder on ("src/core/...") and the
# build folder as ".", so it says nothing of where the build ran, and a
# debugger started in the source folder finds the files. The DWARF is of
# version 4, the newest Wine's debugger reads (both compilers write 5 unless
# told); clang writes CodeView beside it, for the PDB.
function(termhoard_debug_information target)
    if(MSVC)
        return()
    endif()
    # The last map that matches wins, and the build folder may lie inside the
    # source folder.
    target_compile_options(${target} PRIVATE -g -gdwarf-4
        -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
    if(TERMHOARD_LINKER_WRITES_PDB)
        target_compile_options(${target} PRIVATE -gcodeview -gno-codeview-command-line)
    endif()
endfunction()

# termhoard_release_binary(<target>): a DLL or program as it ships. The linker
# stamps the link time into the file header and the export directory unless
# told not to. Debug information moves into <file>.debug beside the build's
# copy, which the shipped file names through a debug link; lld also writes
# <name>.pdb there, which the file's debug directory names by its file name
# alone. A 32-bit file is marked as one that registers no exception handler
# (its C++ code unwinds by tables), so that the system calls no handler in
# it that an overwritten stack names.
function(termhoard_release_binary target)
    if(MSVC OR NOT CMAKE_OBJCOPY)
        return()
    endif()
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    if(TERMHOARD_ARCH STREQUAL x86)
        target_link_options(${target} PRIVATE -Wl,--no-seh)
    endif()
    if(TERMHOARD_LINKER_WRITES_PDB)
        # The PDB names files and folders from the build folder on, where the
        # link runs, as if the build folder were C:\termhoard.
        set(pdb $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb)
        target_link_options(${target} PRIVATE
            -Wl,--pdb=$<PATH:RELATIVE_PATH,${pdb},${CMAKE_BINARY_DIR}>
            -Wl,-Xlink=-pdbaltpath:%_PDB% "-Wl,-Xlink=-pdbsourcepath:C:\\termhoard")
    endif()
    termhoard_runtime_without_debug(${target})
    set(binary $<TARGET_FILE:${target}>)
    # objcopy writes the time it runs into the header of what it makes,
    # unless SOURCE_DATE_EPOCH names one; the debug link holds a checksum of
    # the symbols file, so that file's time matters too.
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TERMHOARD_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
    # lld cuts the names of loaded sections to 8 characters, as the format
    # asks, but a debugger that unwinds 32-bit frames by their tables (Wine's)
    # finds them by the full name ".eh_frame", which GNU ld keeps.
    set(unwind_tables_name "")
    if(TERMHOARD_LINKER_WRITES_PDB AND TERMHOARD_ARCH STREQUAL x86)
        set(unwind_tables_name --long-section-names=enable --rename-section .eh_fram=.eh_frame)
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${objcopy} --only-keep-debug ${binary} ${binary}.debug
        COMMAND ${objcopy} --strip-all ${unwind_tables_name} --add-gnu-debuglink=${binary}.debug ${binary}
        VERBATIM
    )
endfunction()

# termhoard_runtime_without_debug(<target>): links <target> against copies,
# stripped of their debug information, of the MinGW-w64 runtime's objects
# that carry some. Theirs is DWARF 5, and Wine's debugger reads no further
# in a module than the first unit it cannot read, which would be the start
# file's; nor are they the library's own sources.
function(termhoard_runtime_without_debug target)
    set(folder ${CMAKE_BINARY_DIR}/runtime-without-debug)
    set(copies "")
    foreach(name dllcrt2.o libmingw32.a libmingwex.a libmsvcrt.a libuuid.a)
        set(original /usr/${TERMHOARD_MINGW_TRIPLE}/lib/${name})
        add_custom_command(OUTPUT ${folder}/${name}
            COMMAND ${CMAKE_OBJCOPY} --strip-debug ${original} ${folder}/${name}
            DEPENDS ${original}
            VERBATIM
        )
        list(APPEND copies ${folder}/${name})
    endforeach()
    add_custom_target(${target}_runtime_without_debug DEPENDS ${copies})
    add_dependencies(${target} ${target}_runtime_without_debug)
    # Searched before the runtime's own folder: -B for the start file, -L
    # for the archives; named from the build folder, where the link runs, as
    # the PDB records them.
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${folder})
    target_link_options(${target} PRIVATE -B${relative}/ -L${relative})
endfunction()

# termhoard_install_symbols(<target> <destination>): installs the symbols file
# that termhoard_release_binary made for <target> beside where the binary
# goes, as the component Symbols, which the symbols zip holds.
function(termhoard_install_symbols target destination)
    if(MSVC OR NOT CMAKE_OBJCOPY)
        return()
    endif()
    install(FILES $<TARGET_FILE:${target}>.debug DESTINATION ${destination} COMPONENT Symbols)
    if(TERMHOARD_LINKER_WRITES_PDB)
        install(FILES $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.pdb
            DESTINATION ${destination} COMPONENT Symbols)
    endif()
endfunction()
