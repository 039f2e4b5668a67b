#!/bin/sh
# Builds the 32-bit benchmark and runs it under Wine: Termhoard beside a
# hand-made interner, an ordered set and the scripting dictionary. Writes the
# table to bench/results/results.md, the figures to results.csv, a compact
# table of ratios to summary.md and the plot of Add and Find against N to
# add-find.png. Arguments go to the benchmark
# (for a quick look: ./run-bench.sh --max-n 100000).
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh

build=build/windows
cmake --preset windows >/dev/null
cmake --build --preset bench
"$build/wine-prefix.sh"

results=bench/results
mkdir -p "$results"
# Run as a user would: without the test runner's OANOCACHE, so the platform's
# string cache works as it does for every client.
(
    cd "$build/bin"
    WINEPREFIX="$(pwd)/../wineprefix" WINEDEBUG=-all wine ./termhoard_bench.exe --csv results.csv "$@"
) >"$results/results.md" || status=$?
cp "$build/bin/results.csv" "$results/results.csv"
/usr/bin/python3 bench/plot.py "$results/results.csv" "$results/add-find.png"
/usr/bin/python3 bench/summary.py "$results/results.csv" >"$results/summary.md"
cat "$results/results.md"
# 2 means the run finished and some goal was missed; the table says which.
exit "${status:-0}"
