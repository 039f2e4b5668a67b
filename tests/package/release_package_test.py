#!/usr/bin/env python3
"""The release zips of one build as a user meets them: made by the build's
package target, each checked against its SHA-256 file, and unpacked into one
empty folder. The kit holds what it should and the files its README names;
the symbols zip puts the DLL's symbols beside it, the PDB and the DWARF
file, where llvm-pdbutil, addr2line, gdb and winedbg find them and name the
bag's functions and source lines; the ABI document names what the DLL
imports; the documents' C and C++ snippets compile without a warning under
MinGW-w64 and clang-cl; the README's recipes, run as written, build clients
that work; and the MSVC-ABI clients and examples, built with clang-cl
against the kit's Termhoard.lib, run."""
import argparse
import os
import shutil

from documented_imports import check_documented_imports
from kit_consumer import consume_kit
from kit_readme import check_readme_files, compile_snippets, follow_readme, write_snippets
from package_files import Failure, check_checksum, fresh_folder, lines, make_package, members, run_test, unpack
from symbols import (build_crash_client, check_debug_link, check_debugger_backtrace, check_dwarf_version, check_gdb,
                     check_pdb_lines, check_pdb_matches, check_stripped, check_symbolizer, traced_addresses)

MSVC_PROGRAMS = ["msvc_c_client.exe", "msvc_cpp_client.exe", "ListWords.exe", "ListWordsCpp.exe"]
SHARED_MEMBERS = [
    "CHANGELOG.md", "LICENSE", "README.md", "docs/abi.md",
    "examples/CMakeLists.txt", "examples/ListWords.c", "examples/cpp/ListWords.cpp",
    "examples/go/go.mod", "examples/go/main.go", "examples/go/termhoard.go", "examples/go/termhoard_test.go",
    "examples/go/timing.go", "examples/go/ctiming/BatchTiming.c",
    "examples/rust/termhoard_client.rs",
    "include/Termhoard.idl", "include/termhoard.h",
    "lib/cmake/Termhoard/TermhoardArchitecture.cmake", "lib/cmake/Termhoard/TermhoardConfig.cmake",
    "lib/cmake/Termhoard/TermhoardConfigVersion.cmake", "lib/cmake/Termhoard/TermhoardVersion.cmake",
]
ARCH_MEMBERS = [
    "bin/{arch}/Termhoard.dll", "bin/{arch}/Termhoard.tlb",
    "lib/{arch}/Termhoard.def", "lib/{arch}/Termhoard.lib", "lib/{arch}/libTermhoard.dll.a",
    "lib/{arch}/pkgconfig/termhoard.pc",
]
SYMBOLS_MEMBERS = ["bin/{arch}/Termhoard.dll.debug", "bin/{arch}/Termhoard.pdb"]


def check_members(zip_path, folder, expected):
    """Fails unless the zip holds exactly the files expected, below folder."""
    expected = sorted(folder + "/" + name for name in expected)
    found = members(zip_path)
    if found != expected:
        raise Failure("%s holds%s\nexpected%s" % (os.path.basename(zip_path), lines(found), lines(expected)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("build-dir", "work-dir", "source-dir", "package-name", "package-folder", "kit-system", "arch",
                   "generator", "runner", "objdump", "objcopy", "addr2line", "readobj", "pdbutil", "gdb", "c-compiler",
                   "cxx-compiler",
                   "msvc-consumer-dir", "msvc-toolchain-file", "go-cache"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    arch = args.arch
    work = fresh_folder(args.work_dir)

    zip_path, symbols_zip = make_package(args.build_dir, os.path.join(work, "package"), args.package_name)
    for made in (zip_path, symbols_zip):
        check_checksum(made)
    check_members(zip_path, args.package_folder, SHARED_MEMBERS + [name.format(arch=arch) for name in ARCH_MEMBERS])
    check_members(symbols_zip, args.package_folder, [name.format(arch=arch) for name in SYMBOLS_MEMBERS])

    # Both zips unpack into one folder, the symbols beside the DLL.
    unpacked = os.path.join(work, "unpacked")
    unpack(zip_path, unpacked)
    unpack(symbols_zip, unpacked)
    kit = os.path.join(unpacked, args.package_folder)
    check_readme_files(kit, arch)

    dll = os.path.join(kit, "bin", arch, "Termhoard.dll")
    debug_file = dll + ".debug"
    pdb = os.path.join(kit, "bin", arch, "Termhoard.pdb")
    check_stripped(dll, debug_file, args.objdump)
    check_debug_link(dll, debug_file, args.objcopy)
    check_dwarf_version(debug_file, args.objdump)
    check_pdb_matches(dll, pdb, args.readobj, args.pdbutil)
    check_pdb_lines(pdb, args.pdbutil, args.source_dir)
    addresses = traced_addresses(dll, pdb, args.readobj, args.pdbutil)
    check_symbolizer(dll, addresses, args.addr2line, args.source_dir)
    check_gdb(dll, addresses, args.gdb)
    # The crash beside the unpacked DLL and its symbols, as a user meets it.
    crash_dir = fresh_folder(os.path.join(work, "crash"))
    for name in (dll, debug_file, pdb):
        shutil.copy(name, crash_dir)
    crash_client = build_crash_client(kit, arch, args.c_compiler, os.path.join(os.path.dirname(__file__), "crash_client.c"),
                                      os.path.join(crash_dir, "crash_client.exe"))
    check_debugger_backtrace(crash_dir, crash_client, args.runner, args.addr2line, args.source_dir)
    check_documented_imports(dll, os.path.join(kit, "docs", "abi.md"), arch, args.objdump)

    snippets_dir = os.path.join(work, "snippets")
    snippets = write_snippets([os.path.join(kit, "README.md"), os.path.join(kit, "docs", "abi.md")], snippets_dir)
    compile_snippets(snippets, kit, args.c_compiler, args.cxx_compiler)

    follow_readme(kit, args.kit_system, args.runner, os.path.join(work, "readme"), args.generator, args.go_cache)
    # The snippets once more, at clang-cl's strictest warning level.
    consume_kit(kit, os.path.join(work, "msvc-build"), args.msvc_consumer_dir, args.msvc_toolchain_file,
                args.generator, "lib/%s/Termhoard.lib" % arch, MSVC_PROGRAMS, [args.runner],
                definitions=["SNIPPETS_DIR=" + snippets_dir])


if __name__ == "__main__":
    run_test(main)
