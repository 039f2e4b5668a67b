#!/usr/bin/env python3
"""Installs one or more builds into one fresh prefix (a kit of both
architectures when given a 32-bit and a 64-bit build), configures a consumer
project of its own against that prefix with the consumer's toolchain, checks
that the package handed it the expected import library, builds it, and runs
each of its programs with each runner."""
import argparse
import os

from kit_consumer import consume_kit
from package_files import Failure, fresh_folder, run, run_test

INSTALLED = ["include/termhoard.h", "include/Termhoard.idl", "lib/cmake/Termhoard/TermhoardConfig.cmake",
             "lib/cmake/Termhoard/TermhoardConfigVersion.cmake"]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("work-dir", "consumer-dir", "toolchain-file", "generator", "import-library"):
        parser.add_argument("--" + option, required=True)
    for option in ("build-dir", "program", "runner"):
        parser.add_argument("--" + option, action="append", required=True)
    args = parser.parse_args()
    work = fresh_folder(args.work_dir)
    prefix = os.path.join(work, "prefix")

    for build_dir in args.build_dir:
        if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
            raise Failure("%s is not built (build its preset first)" % build_dir)
        run(["cmake", "--install", build_dir, "--prefix", prefix])
    for installed in [args.import_library] + INSTALLED:
        if not os.path.exists(os.path.join(prefix, installed)):
            raise Failure("not installed: " + installed)

    consume_kit(prefix, os.path.join(work, "build"), args.consumer_dir, args.toolchain_file, args.generator,
                args.import_library, args.program, args.runner)


if __name__ == "__main__":
    run_test(main)
