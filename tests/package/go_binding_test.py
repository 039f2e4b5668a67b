#!/usr/bin/env python3
"""The Go binding of examples/go against this build's DLL, under Wine: its
tests (the conveniences' answers, their failures, the lengths a slot
refuses), and its timing mode run on a few keys beside the C caller
BatchTiming.dll, built with this build's C compiler, so that both callers of
the timing answer right. Nothing is timed here."""
import argparse
import os
import shutil

from package_files import Failure, fresh_folder, run, run_program, run_test

GOARCH = {"x86": "386", "x64": "amd64"}
TIMED_KEYS = 2000
# What -time prints once both callers have answered every key right.
TIMED = "%d random 12-byte keys, ns per key, medians of 5 rounds" % TIMED_KEYS


def go_environment(arch, go_cache):
    """Go for Windows on arch, fetching nothing, keeping what it builds in
    go_cache (which the kit's recipes of this build share)."""
    return dict(os.environ, GOOS="windows", GOARCH=GOARCH[arch], CGO_ENABLED="0",
                GOCACHE=os.path.join(go_cache, "build"), GOPATH=os.path.join(go_cache, "path"),
                GOPROXY="off", GOFLAGS="-modcacherw")


def run_client(runner, program, arguments, pass_line, work):
    """Runs program under Wine; fails unless it ends with 0 having printed
    pass_line (the runner's pass line, should Wine die at process end)."""
    status, output, errors = run_program([runner, program] + arguments, cwd=work,
                                         env=dict(os.environ, TERMHOARD_PASS_LINE=pass_line))
    print("%s %s ended with %d:\n%s%s" % (os.path.basename(program), " ".join(arguments), status, output, errors))
    if status != 0 or pass_line not in output.splitlines():
        raise Failure("%s ended with %d, expected 0 and the line %r" % (os.path.basename(program), status, pass_line))
    return output


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for option in ("source-dir", "work-dir", "arch", "dll", "runner", "go-cache", "c-compiler"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    work = fresh_folder(args.work_dir)
    binding = os.path.join(args.source_dir, "examples", "go")
    shutil.copy(args.dll, work)

    environment = go_environment(args.arch, args.go_cache)
    tests = os.path.join(work, "binding_test.exe")
    example = os.path.join(work, "listwords-go.exe")
    run(["go", "test", "-c", "-o", tests, "."], cwd=binding, env=environment)
    run(["go", "build", "-o", example, "."], cwd=binding, env=environment)
    run([args.c_compiler, "-O2", "-Wall", "-Wextra", "-Werror", "-shared", "-static-libgcc",
         "-I" + os.path.join(args.source_dir, "include"), "-o", os.path.join(work, "BatchTiming.dll"),
         os.path.join(binding, "ctiming", "BatchTiming.c")])

    # A fault that loops ends as a failure with every goroutine's stack.
    run_client(args.runner, tests, ["-test.v", "-test.timeout=60s"], "PASS", work)
    timed = run_client(args.runner, example, ["-time", str(TIMED_KEYS)], TIMED, work)
    if "no C figures" in timed:
        raise Failure("the timing found no C caller beside it")


if __name__ == "__main__":
    run_test(main)
