#!/bin/sh
# Builds the benchmark for 32-bit and 64-bit Windows and runs each under
# Wine: Termhoard beside a hand-made interner and an ordered set, the goals
# judged on the run. A full run (no arguments for the benchmark) writes
# bench/results/x86.md and x64.md (the goals, met or missed, and every table)
# with the figures as CSV beside them, and draws its plots from the CSV into
# bench/results/plots (bench/plots.py); a run with arguments for the benchmark
# is a quick look and writes to build/bench-results instead. Arguments go to
# the benchmark (./run-bench.sh --max-n 100000, --only ids, --runs 5), after
# these of the script's own:
#   --arch x86|x64   runs one build only
#   --baseline REV   builds the library of commit REV as well (its sources
#                    from git, in build/baseline/REV) and times both its
#                    faces beside the current one's, in the same process
#   --baseline-compiler gcc|clang
#                    builds the baseline with MinGW-w64 GCC or with clang and
#                    lld (as the library ships) instead of its commit's
#                    presets; `--baseline HEAD --baseline-compiler gcc` sets
#                    the same sources under both compilers side by side
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh bench

arches="x86 x64"
baseline=""
baseline_compiler=""
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) arches="$2"; shift 2 ;;
        --baseline) baseline="$(git rev-parse --short "$2^{commit}")"; shift 2 ;;
        --baseline-compiler) baseline_compiler="$2"; shift 2 ;;
        *) break ;;
    esac
done
results=bench/results
[ $# -eq 0 ] || results=build/bench-results
mkdir -p "$results"

# The baseline's library, built in its own tree with the same preset, and
# with the toolchain of the compiler asked for: GCC's is in every commit's
# tree, clang's is taken from this one.
build_baseline() { # preset triple
    tree="build/baseline/$baseline"
    if [ ! -f "$tree/CMakeLists.txt" ]; then
        mkdir -p "$tree"
        git archive "$baseline" | tar -x -C "$tree"
    fi
    case "$baseline_compiler" in
        "") toolchain="" ;;
        gcc) toolchain="-DCMAKE_TOOLCHAIN_FILE=$(pwd)/$tree/cmake/toolchain-mingw-$2.cmake" ;;
        clang) toolchain="-DCMAKE_TOOLCHAIN_FILE=$(pwd)/cmake/toolchain-clang-mingw-$2.cmake" ;;
        *) echo "unknown compiler $baseline_compiler" >&2; exit 1 ;;
    esac
    folder="build/$1${baseline_compiler:+-$baseline_compiler}"
    (cd "$tree" && cmake --preset "$1" -B "$folder" $toolchain >/dev/null &&
        cmake --build "$folder" --target Termhoard >/dev/null)
    echo "$tree/$folder/bin/Termhoard.dll"
}

status=0
for arch in $arches; do
    case "$arch" in
        x86) preset=windows bench=bench triple=i686 ;;
        x64) preset=windows-x64 bench=bench-x64 triple=x86_64 ;;
        *) echo "unknown architecture $arch" >&2; exit 1 ;;
    esac
    build="build/$preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$bench"
    baseline_option=""
    if [ -n "$baseline" ]; then
        # Under a name of its own: loaded by the name of a module it has, the
        # system answers that module.
        cp "$(build_baseline "$preset" "$triple")" "$build/bin/Termhoard-baseline.dll"
        baseline_option="--baseline Termhoard-baseline.dll"
    fi
    # Noted as a run of the build's Wine server, as a test run is: a test run
    # ending beside it would otherwise stop the server, and the benchmark
    # with it. A run that ends without stopping is forgotten once this
    # shell has gone.
    "$build/wine-prefix.sh" serve
    prefix="$(pwd)/$build/wineprefix"
    without_aslr="$(pwd)/cmake/without-aslr.sh"
    # Run as a user would: without the test runner's OANOCACHE, so the
    # platform's string cache works as it does for every client. Started as
    # the test runner starts Wine, without address-space randomisation: with
    # it, the 64-bit loader's heap now and then covers the page Wine must map
    # at a fixed place, and the benchmark never starts (cmake/wine-run.sh.in).
    code=0
    rm -f "$build/bin/$arch.csv"
    (
        cd "$build/bin"
        WINEPREFIX="$prefix" WINEDEBUG=-all "$without_aslr" wine ./termhoard_bench.exe \
            --csv "$arch.csv" $baseline_option "$@"
    ) >"$results/$arch.md" || code=$?
    "$build/wine-prefix.sh" stop
    # A process that Wine lost may still end with 0: the report decides.
    if ! grep -q '^## Goals' "$results/$arch.md"; then
        echo "$arch: the benchmark ended before its report" >&2
        [ "$code" -ne 0 ] || code=1
    fi
    [ ! -f "$build/bin/$arch.csv" ] || cp "$build/bin/$arch.csv" "$results/$arch.csv"
    sed -n '/^## Goals/p' "$results/$arch.md" | sed "s/^## /$arch: /"
    # 2: the run finished and some goal was missed; anything else is a failure.
    if [ "$code" -ne 0 ] && [ "$status" -ne 1 ]; then status=$code; fi
done
# Debian's interpreter, which has the plotting library bootstrap.sh installed.
# A full run's headline table goes into bench/README.md, beside its plots.
readme=""
[ "$results" != bench/results ] || readme="--readme bench/README.md"
# shellcheck disable=SC2086
/usr/bin/python3 bench/plots.py $readme "$results" || { [ "$status" -ne 0 ] || status=1; }
echo "results in $results"
exit "$status"
