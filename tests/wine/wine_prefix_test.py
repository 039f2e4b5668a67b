#!/usr/bin/env python3
"""Holds the build's prefix maker (wine-prefix.sh) to its rule, with stand-ins
for wineboot and wineserver first on the path: no Wine runs. The script is
configured from its template (the one argument) for a prefix in a folder of
the test's own.

Making a prefix waits for what the making started, never for the build's
prefix's server, which may serve programs started outside the tests: a missing
prefix is made and waited for under another name and then takes its place; a
prefix that exists is used at once; one that Wine made by itself meanwhile
stays.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from stand_in import StandIns

MARK_MADE = ': >"$WINEPREFIX/made"'


def configured(template, prefix, folder):
    """The script as the build configures it, for this prefix."""
    with open(template) as f:
        text = (f.read().replace("@TERMHOARD_WINEPREFIX@", prefix).replace("@TERMHOARD_WINEARCH@", "")
                .replace("@TERMHOARD_WITHOUT_ASLR@", os.path.join(os.path.dirname(template), "without-aslr.sh")))
    path = os.path.join(folder, "wine-prefix.sh")
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)
    return path


def run_case(template, wineboot_body, prefix_exists):
    """Runs the script once: its status, the stand-ins' calls, the prefix's files."""
    folder = tempfile.mkdtemp(prefix="wine-prefix-test-")
    prefix = os.path.join(folder, "wineprefix")
    stand_ins = StandIns({"wineboot": 'mkdir -p "$WINEPREFIX"\n' + wineboot_body.replace("{prefix}", prefix),
                          "wineserver": ""})
    try:
        if prefix_exists:
            os.mkdir(prefix)
        script = configured(template, prefix, folder)
        status = subprocess.run([script], stdin=subprocess.DEVNULL, env=stand_ins.environment,
                                timeout=60).returncode
        files = sorted(os.listdir(prefix)) if os.path.isdir(prefix) else None
        leftovers = sorted(name for name in os.listdir(folder) if name.startswith("wineprefix.making"))
        calls = [call.replace(prefix, "<prefix>") for call in stand_ins.calls()]
        return status, calls, files, leftovers
    finally:
        stand_ins.close()
        shutil.rmtree(folder, ignore_errors=True)


def check(failures, case, got, expected):
    if got != expected:
        failures.append("%s: got %r, expected %r" % (case, got, expected))


def main():
    template = sys.argv[1]
    failures = []

    status, calls, files, leftovers = run_case(template, MARK_MADE, prefix_exists=False)
    case = "a missing prefix"
    check(failures, case + ", status", status, 0)
    check(failures, case + ", calls", calls,
          ["wineboot -i WINEPREFIX=<prefix>.making", "wineserver -w WINEPREFIX=<prefix>.making"])
    check(failures, case + ", files of the prefix", files, ["made"])
    check(failures, case + ", folders left beside it", leftovers, [])

    # No registry yet: Wine saves it once every program in the prefix has ended.
    status, calls, files, leftovers = run_case(template, MARK_MADE, prefix_exists=True)
    case = "a prefix that exists, with programs running in it"
    check(failures, case + ", status", status, 0)
    check(failures, case + ", calls", calls, [])

    wine_meanwhile = MARK_MADE + '\nmkdir -p "{prefix}"\n: >"{prefix}/wine-made"'
    status, calls, files, leftovers = run_case(template, wine_meanwhile, prefix_exists=False)
    case = "a prefix that Wine made meanwhile"
    check(failures, case + ", status", status, 0)
    check(failures, case + ", files of the prefix", files, ["wine-made"])
    check(failures, case + ", folders left beside it", leftovers, [])

    for failure in failures:
        print("FAILED %s" % failure)
    if not failures:
        print("passed: prefixes are made and waited for under a name of their own")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
