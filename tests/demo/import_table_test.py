#!/usr/bin/env python3
"""The demo is a console program that carries the bag itself: its import
table names system DLLs only, never Termhoard.dll or a compiler runtime DLL.

Usage: import_table_test.py <objdump of the build's toolchain> <TermhoardDemo.exe>
"""
import re
import subprocess
import sys

# Runtime DLLs that MinGW-w64 programs need when not linked statically.
RUNTIME_DLL = re.compile(r"libstdc|libgcc|libwinpthread", re.IGNORECASE)


def main(objdump, exe):
    table = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    imports = re.findall(r"^\s*DLL Name:\s*(\S+)", table, re.MULTILINE)
    print("imports:", *imports, sep="\n")
    failures = []
    if not imports:
        failures.append("no import table found")
    if any("termhoard" in name.lower() for name in imports):
        failures.append("the demo imports Termhoard.dll")
    if any(RUNTIME_DLL.search(name) for name in imports):
        failures.append("the demo needs a compiler runtime DLL")
    subsystem = re.search(r"^Subsystem\s.*$", table, re.MULTILINE)
    if not subsystem or "(Windows CUI)" not in subsystem.group(0):
        failures.append("not a console program: " + (subsystem.group(0) if subsystem else "no subsystem line"))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
