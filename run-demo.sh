#!/bin/sh
# Installs what is missing, builds the demo and runs it under Wine in this terminal.
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh
cmake --preset windows --log-level=WARNING >/dev/null
cmake --build --preset windows --target TermhoardDemo
./build/windows/wine-prefix.sh
exec ./build/windows/wine-run.sh ./build/windows/bin/TermhoardDemo.exe
