#!/bin/sh
# The demo is a console program that carries the bag itself: its import table
# names system DLLs only, never Termhoard.dll or a compiler runtime DLL.
set -eu
objdump="$1"
exe="$2"
table=$("$objdump" -p "$exe")
imports=$(printf '%s\n' "$table" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
printf 'imports:\n%s\n' "$imports"
if printf '%s\n' "$imports" | grep -qi 'termhoard'; then
    echo "FAILED: the demo imports Termhoard.dll"
    exit 1
fi
if printf '%s\n' "$imports" | grep -qiE 'libstdc|libgcc|libwinpthread'; then
    echo "FAILED: the demo needs a compiler runtime DLL"
    exit 1
fi
if ! printf '%s\n' "$table" | grep -q 'Subsystem.*(Windows CUI)'; then
    echo "FAILED: not a console program"
    exit 1
fi
