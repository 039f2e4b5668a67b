#!/usr/bin/env python3
"""Writes a zip of a folder that depends on nothing but the folder's file
names and bytes and a given moment: members in sorted order, each stamped
with that moment, the same permissions for every file, no owner, no extra
fields. The folder itself is the one top-level entry of the zip.

A zip's time stamps are local times from 1980 on; an earlier moment (such as
the 0 of a build without SOURCE_DATE_EPOCH) becomes 1980-01-01 00:00.

usage: reproducible_zip.py <folder> <out.zip> <seconds since 1970, UTC>
"""
import os
import sys
import time
import zipfile

EARLIEST = (1980, 1, 1, 0, 0, 0)
FILE_MODE = 0o100644  # a regular file, rw-r--r--
UNIX = 3


def moment(seconds):
    stamp = time.gmtime(seconds)[:6]
    return max(stamp, EARLIEST)


def files_below(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return sorted(found)


def write_zip(folder, out_path, seconds):
    top = os.path.basename(os.path.normpath(folder))
    stamp = moment(seconds)
    with zipfile.ZipFile(out_path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for relative in files_below(folder):
            member = zipfile.ZipInfo(top + "/" + relative, date_time=stamp)
            member.create_system = UNIX  # else the host's, which says how external_attr reads
            member.external_attr = FILE_MODE << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, relative), "rb") as source:
                archive.writestr(member, source.read())


def main(arguments):
    if len(arguments) != 3:
        sys.exit(__doc__)
    folder, out_path, seconds = arguments
    write_zip(folder, out_path, int(seconds))


if __name__ == "__main__":
    main(sys.argv[1:])
