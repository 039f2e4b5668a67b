#!/bin/sh
# Installs what is missing, builds both presets and runs every test.
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh
for preset in windows host; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
