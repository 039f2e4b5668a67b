#!/bin/sh
# Installs what the demo needs and is missing, builds TermhoardDemo.exe alone
# (the demo preset) and runs it under Wine in this terminal.
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh demo
cmake --preset demo --log-level=WARNING >/dev/null
cmake --build --preset demo
./build/demo/wine-prefix.sh
exec ./build/demo/wine-run.sh ./build/demo/bin/TermhoardDemo.exe
