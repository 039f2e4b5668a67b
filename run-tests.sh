#!/bin/sh
# Installs what is missing, builds the presets and runs every test: the
# product under Wine, the portable code with sanitizers, the racing cases
# under ThreadSanitizer, and the fuzzer
# (its seed corpus replayed, then about a minute of fresh fuzzing).
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh
for preset in windows windows-x64 asan tsan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
