#!/usr/bin/env python3
"""The kits of both architectures in the two places a user puts them, from
the zips of a 32-bit and a 64-bit build:

- one folder: all four zips unpack into it, the members two zips share are
  the same bytes, and every recipe of the README for either kit works there
  as written (the MSVC-ABI clients meet this layout in the kit tests, which
  install both builds into one prefix);
- a folder each, both on CMAKE_PREFIX_PATH, the other architecture's first:
  find_package passes over it and takes the consumer's own, for either
  architecture; given only the other one, it names what is missing."""
import argparse
import itertools
import os
import sys
import zipfile

from kit_readme import LISTING, check_readme_files, follow_readme
from package_files import Failure, fresh_folder, lines, run, run_program, run_test, unpack

ARCHES = {"x86": "win32", "x64": "win64"}
MINGW_COMPILERS = {"x86": "i686-w64-mingw32-gcc", "x64": "x86_64-w64-mingw32-gcc"}
POINTER_BYTES = {"x86": 4, "x64": 8}


def make_zips(args, arch, output_dir):
    """The kit and symbols zips of the build of arch, made from what it
    installs (nothing is built here)."""
    name = "%s-%s" % (args.package_folder, ARCHES[arch])
    run(["cmake", "-DBUILD_DIR=" + getattr(args, arch + "_build_dir"), "-DOUTPUT_DIR=" + output_dir,
         "-DPACKAGE_NAME=" + name, "-DPACKAGE_FOLDER=" + args.package_folder, "-DPYTHON=" + sys.executable,
         "-DSOURCE_DATE_EPOCH=" + args.source_date_epoch, "-P", args.make_package])
    return [os.path.join(output_dir, name + suffix) for suffix in (".zip", "-symbols.zip")]


def check_no_clash(zips):
    """Fails when two zips hold one member with different bytes."""
    seen, clashes = {}, []
    for zip_path in zips:
        with zipfile.ZipFile(zip_path) as archive:
            for info in archive.infolist():
                data = archive.read(info)
                if info.filename in seen and seen[info.filename][1] != data:
                    clashes.append("%s differs in %s and %s" % (info.filename, seen[info.filename][0],
                                                                os.path.basename(zip_path)))
                seen.setdefault(info.filename, (os.path.basename(zip_path), data))
    if clashes:
        raise Failure("the zips do not unpack into one folder:%s" % lines(clashes))


def configure_example(kit, arch, prefix_path, client_build, generator):
    """The README's CMake recipe for arch from kit, with prefix_path (a list
    of folders) in place of the kit's own folder: the configure's status and
    output."""
    return run(["cmake", "-S", os.path.join(kit, "examples"), "-B", client_build, "-G", generator,
                "-DCMAKE_SYSTEM_NAME=Windows", "-DCMAKE_C_COMPILER=" + MINGW_COMPILERS[arch],
                "-DCMAKE_PREFIX_PATH=" + ";".join(prefix_path)], check=False)


def check_folder_each(kits, runner, work, generator):
    """Both folders on the path, the other first: the consumer's own is
    taken and the example runs; the other alone is turned away, saying why."""
    for arch, other in itertools.permutations(kits):
        client_build = os.path.join(work, "example-" + arch)
        fresh_folder(client_build)
        status, output = configure_example(kits[arch], arch, [kits[other], kits[arch]], client_build, generator)
        if status != 0:
            raise Failure("the %s example did not configure with %s first:\n%s" % (arch, other, output))
        run(["cmake", "--build", client_build])
        status, printed, errors = run_program([runner, os.path.join(client_build, "ListWords.exe")])
        if status != 0 or printed != LISTING:
            raise Failure("the %s example ended with %d and printed %r%s, expected %r"
                          % (arch, status, printed, errors, LISTING))
        # Each took the DLL of its own folder, beside the program.
        with open(os.path.join(client_build, "Termhoard.dll"), "rb") as copied, \
                open(os.path.join(kits[arch], "bin", arch, "Termhoard.dll"), "rb") as own:
            if copied.read() != own.read():
                raise Failure("the %s example has a DLL other than its kit's" % arch)

        fresh_folder(client_build)
        status, output = configure_example(kits[arch], arch, [kits[other]], client_build, generator)
        refusal = "no Termhoard for %d-byte pointers here" % POINTER_BYTES[arch]
        if status == 0 or refusal not in output:
            raise Failure("the %s example configured against the %s kit alone ended with %d, expected a failure "
                          "that says %r:\n%s" % (arch, other, status, refusal, output))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("x86-build-dir", "x64-build-dir", "work-dir", "package-folder", "source-date-epoch",
                   "make-package", "generator", "runner", "go-cache-x86", "go-cache-x64"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    work = fresh_folder(args.work_dir)
    zips = {arch: make_zips(args, arch, os.path.join(work, "zips")) for arch in ARCHES}
    check_no_clash(zips["x86"] + zips["x64"])

    merged = os.path.join(work, "one-folder")
    for zip_path in zips["x86"] + zips["x64"]:
        unpack(zip_path, merged)
    kit = os.path.join(merged, args.package_folder)
    for arch, kit_system in ARCHES.items():
        check_readme_files(kit, arch)
        follow_readme(kit, kit_system, args.runner, os.path.join(work, "readme-" + arch), args.generator,
                      getattr(args, "go_cache_" + arch))

    kits = {}
    for arch in ARCHES:
        unpack(zips[arch][0], os.path.join(work, "folder-each", arch))
        kits[arch] = os.path.join(work, "folder-each", arch, args.package_folder)
    check_folder_each(kits, args.runner, os.path.join(work, "folder-each"), args.generator)


if __name__ == "__main__":
    run_test(main)
