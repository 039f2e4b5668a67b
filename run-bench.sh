#!/bin/sh
# Builds the benchmark for 32-bit and 64-bit Windows and runs each under
# Wine: Termhoard beside a hand-made interner and an ordered set, the goals
# judged on the run. A full run (no arguments) writes bench/results/x86.md
# and x64.md (the goals, met or missed, and every table) with the figures as
# CSV beside them; a run with arguments is a quick look and writes to
# build/bench-results instead. Arguments go to the benchmark
# (./run-bench.sh --max-n 100000, --only ids, --runs 5); --arch x86 or x64
# first runs one build only.
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh bench

arches="x86 x64"
if [ "${1-}" = --arch ]; then
    arches="$2"
    shift 2
fi
results=bench/results
[ $# -eq 0 ] || results=build/bench-results
mkdir -p "$results"

status=0
for arch in $arches; do
    case "$arch" in
        x86) preset=windows bench=bench ;;
        x64) preset=windows-x64 bench=bench-x64 ;;
        *) echo "unknown architecture $arch" >&2; exit 1 ;;
    esac
    build="build/$preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$bench"
    "$build/wine-prefix.sh"
    prefix="$(pwd)/$build/wineprefix"
    # Run as a user would: without the test runner's OANOCACHE, so the
    # platform's string cache works as it does for every client.
    code=0
    (
        cd "$build/bin"
        WINEPREFIX="$prefix" WINEDEBUG=-all wine ./termhoard_bench.exe --csv "$arch.csv" "$@"
    ) >"$results/$arch.md" || code=$?
    cp "$build/bin/$arch.csv" "$results/$arch.csv"
    sed -n '/^## Goals/p' "$results/$arch.md" | sed "s/^## /$arch: /"
    # 2: the run finished and some goal was missed; anything else is a failure.
    if [ "$code" -ne 0 ] && [ "$status" -ne 1 ]; then status=$code; fi
done
echo "results in $results"
exit "$status"
