#!/usr/bin/env python3
"""Builds what the package ships from the same sources in a second, fresh
build folder (a path of another length, later, under another umask and time
zone), then compares the library
files, both zips and every member of them byte by byte with those of the
build under test, and checks that the zips' time stamps are the build's
SOURCE_DATE_EPOCH."""
import argparse
import hashlib
import os
import time
import zipfile

from package_files import Failure, fresh_folder, lines, make_package, run, run_test

EARLIEST_ZIP_STAMP = (1980, 1, 1, 0, 0, 0)


def digest(data):
    return hashlib.sha256(data).hexdigest()


def file_digest(path):
    with open(path, "rb") as f:
        return digest(f.read())


def zip_contents(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


def expected_stamp(source_date_epoch):
    """A zip's stamps are local times from 1980 on, in two-second steps:
    SOURCE_DATE_EPOCH as UTC, the start of 1980 for anything earlier."""
    stamp = max(time.gmtime(source_date_epoch)[:6], EARLIEST_ZIP_STAMP)
    return stamp[:5] + (stamp[5] // 2 * 2,)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("source-dir", "build-dir", "work-dir", "package-name", "toolchain-file", "generator",
                   "source-date-epoch"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--library-file", action="append", required=True,
                        help="a shipped library file, relative to the build folder")
    args = parser.parse_args()
    work = fresh_folder(args.work_dir)
    second = os.path.join(work, "a-second-build-folder")

    # The moment the build under test was configured with, whatever this
    # process's environment says.
    elsewhere = ["sh", "-c", 'umask 077 && exec "$@"', "sh"]
    env = dict(os.environ, TZ="Asia/Tokyo")
    run(elsewhere + ["cmake", "-S", args.source_dir, "-B", second, "-G", args.generator,
                     "-DCMAKE_TOOLCHAIN_FILE=" + args.toolchain_file, "-DCMAKE_BUILD_TYPE=Release"],
        env=dict(env, SOURCE_DATE_EPOCH=args.source_date_epoch))
    run(elsewhere + ["cmake", "--build", second, "--target", "termhoard_package_contents"], env=env)

    differences = []
    for name in args.library_file:
        first_file, second_file = os.path.join(args.build_dir, name), os.path.join(second, name)
        if file_digest(first_file) != file_digest(second_file):
            differences.append("%s (%s) and %s (%s)" % (first_file, file_digest(first_file),
                                                         second_file, file_digest(second_file)))

    # The zips' members first, which say where two zips differ, then the zips.
    first_zips = make_package(args.build_dir, os.path.join(work, "first-package"), args.package_name)
    second_zips = make_package(second, os.path.join(work, "second-package"), args.package_name)
    for first_zip, second_zip in zip(first_zips, second_zips):
        first, second_members = zip_contents(first_zip), zip_contents(second_zip)
        if sorted(first) != sorted(second_members):
            raise Failure("the two %ss hold different files:%s\nand%s"
                          % (os.path.basename(first_zip), lines(sorted(first)), lines(sorted(second_members))))
        for member in sorted(first):
            if first[member] != second_members[member]:
                differences.append("%s: %s and %s" % (member, digest(first[member]), digest(second_members[member])))
        if file_digest(first_zip) != file_digest(second_zip):
            differences.append("%s: %s and %s" % (os.path.basename(first_zip), file_digest(first_zip),
                                                  file_digest(second_zip)))
    if differences:
        raise Failure("not the same bytes from two build folders:%s" % lines(differences))

    expected = expected_stamp(int(args.source_date_epoch))
    for made in first_zips:
        with zipfile.ZipFile(made) as archive:
            stamps = sorted({info.date_time for info in archive.infolist()})
        if stamps != [expected]:
            raise Failure("%s's members are stamped %s, expected %s from SOURCE_DATE_EPOCH=%s"
                          % (os.path.basename(made), stamps, expected, args.source_date_epoch))


if __name__ == "__main__":
    run_test(main)
