#!/usr/bin/env python3
"""Holds the build's Wine runner (wine-run.sh) to its rules, with a stand-in
for wine first on the path: no Wine runs.

- A program that printed gtest's pass line (or the whole line the caller
  names in TERMHOARD_PASS_LINE) on standard output and then died of SIGSEGV
  (status 139) runs once more, and only once; any other ending
  (another status, no pass line, the pass line on standard error only) is
  passed on as it is, after one run.
- The output goes on as it comes: a line the program prints shows before the
  program ends.
- Wine starts with the address space unrandomised, in a pipe and in a
  terminal alike, where the system lets a process change that.
"""
import os
import platform
import pty
import select
import subprocess
import sys

from stand_in import StandIns

PASS_LINE = "[  PASSED  ] 3 tests."
# What a program that is no gtest program prints last when it passed.
CALLERS_PASS_LINE = "all answers as expected"
STREAM_SECONDS = 30
RUN_SECONDS = 60
RUN_NUMBER = 'n=$(wc -l <"$STAND_IN_FOLDER/calls")\n'

# (case, body of the stand-in wine, which knows its run's number as $n, the
# runner's status, how many runs)
CASES = [
    ("pass line, then SIGSEGV, then a clean run",
     'echo "%s"; [ "$n" -eq 1 ] && exit 139; exit 0' % PASS_LINE, 0, 2),
    ("pass line, then SIGSEGV twice: one more run only",
     'echo "%s"; exit 139' % PASS_LINE, 139, 2),
    ("SIGSEGV without a pass line",
     'echo "[  FAILED  ] 1 test."; exit 139', 139, 1),
    ("the pass line on standard error only",
     'echo "%s" >&2; exit 139' % PASS_LINE, 139, 1),
    ("pass line, then another status",
     'echo "%s"; exit 134' % PASS_LINE, 134, 1),
    ("pass line not at the start of a line",
     'echo "note: %s"; exit 139' % PASS_LINE, 139, 1),
    ("a clean run", 'echo "%s"; exit 0' % PASS_LINE, 0, 1),
    ("the caller's pass line, then SIGSEGV, then a clean run",
     'echo "%s"; [ "$n" -eq 1 ] && exit 139; exit 0' % CALLERS_PASS_LINE, 0, 2),
    ("the caller's pass line as part of a line only",
     'echo "not %s"; exit 139' % CALLERS_PASS_LINE, 139, 1),
]


def check_retry_rule(runner):
    failures = []
    for case, body, status, runs in CASES:
        stand_in = StandIns({"wine": RUN_NUMBER + body})
        environment = dict(stand_in.environment, TERMHOARD_PASS_LINE=CALLERS_PASS_LINE)
        try:
            try:
                result = subprocess.run([runner, "program.exe"], stdin=subprocess.DEVNULL, capture_output=True,
                                        text=True, env=environment, timeout=RUN_SECONDS)
            except subprocess.TimeoutExpired:
                failures.append("%s: still running after %d s and %d run(s)" % (case, RUN_SECONDS, len(stand_in.calls())))
                continue
            got = (result.returncode, len(stand_in.calls()))
            if got != (status, runs):
                failures.append("%s: status %d after %d run(s), expected %d after %d; stderr %r"
                                % ((case,) + got + (status, runs, result.stderr)))
        finally:
            stand_in.close()
    return failures


def check_streaming(runner):
    """The stand-in prints a line and ends only once the test has seen it."""
    stand_in = StandIns({"wine": 'echo started; while [ ! -e "$STAND_IN_FOLDER/seen" ]; do sleep 0.05; done; exit 0'})
    try:
        process = subprocess.Popen([runner, "program.exe"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   env=stand_in.environment)
        try:
            readable, _, _ = select.select([process.stdout], [], [], STREAM_SECONDS)
            line = process.stdout.readline().decode() if readable else None
            open(os.path.join(stand_in.folder, "seen"), "w").close()
            process.wait(timeout=RUN_SECONDS)
        finally:
            process.kill()
            process.stdout.close()
        if line != "started\n":
            return ["the program's first line did not show while it ran (got %r within %d s)"
                    % (line, STREAM_SECONDS)]
        return []
    finally:
        stand_in.close()


# The personality flag of a process whose address space is not randomised.
ADDR_NO_RANDOMIZE = 0x0040000


def printed_in_pipe(runner, environment):
    return subprocess.run([runner, "program.exe"], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env=environment, timeout=RUN_SECONDS).stdout


def printed_in_terminal(runner, environment):
    primary, secondary = pty.openpty()
    try:
        subprocess.run([runner, "program.exe"], stdin=subprocess.DEVNULL, stdout=secondary, stderr=secondary,
                       env=environment, timeout=RUN_SECONDS)
        readable, _, _ = select.select([primary], [], [], STREAM_SECONDS)
        return os.read(primary, 4096).decode() if readable else ""
    finally:
        os.close(primary)
        os.close(secondary)


def check_address_space(runner):
    """The stand-in prints the personality Wine would start with."""
    if subprocess.run(["setarch", platform.machine(), "-R", "true"], capture_output=True).returncode != 0:
        print("note: this system does not let a process turn randomisation off; not checked")
        return []
    stand_in = StandIns({"wine": "cat /proc/self/personality"})
    failures = []
    try:
        for where, printed in (("a pipe", printed_in_pipe), ("a terminal", printed_in_terminal)):
            personality = printed(runner, stand_in.environment).strip()
            try:
                unrandomised = int(personality, 16) & ADDR_NO_RANDOMIZE
            except ValueError:
                unrandomised = False
            if not unrandomised:
                failures.append("in %s Wine started with personality %r, expected the flag %#x (no randomisation)"
                                % (where, personality, ADDR_NO_RANDOMIZE))
    finally:
        stand_in.close()
    return failures


def main():
    runner = sys.argv[1]
    failures = check_retry_rule(runner) + check_streaming(runner) + check_address_space(runner)
    for failure in failures:
        print("FAILED %s" % failure)
    if not failures:
        print("passed: the retry rule, the output streams, and Wine's address space is not randomised")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
