#!/bin/sh
# Installs what is missing, builds the presets and runs every test: the
# product under Wine, the portable code with sanitizers and the fuzzer (its
# seed corpus replayed, then about a minute of fresh fuzzing), and the racing
# cases under ThreadSanitizer.
#
# The two 32-bit exhaustion clients are the longest tests by far and each
# keeps one core busy, so they start first, as soon as what they run is
# built, and everything else is built and tested beside them; their output
# follows at the end. Side by side when the machine has the memory for both
# and the rest of the run, else one after the other, the longer first.
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh tests

exhaustion_logs=""
exhaustion_pids=""
stop_exhaustion() {
    for pid in $exhaustion_pids; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_exhaustion EXIT

# Runs exhaustion clients of the windows build in the background, in a ctest
# run of their own (beside the other runs of this build, which share its Wine
# server); $1 names the log, the rest picks the tests.
run_exhaustion() {
    log=build/windows/exhaustion-$1.log
    shift
    ctest --preset windows "$@" >"$log" 2>&1 &
    exhaustion_pids="$exhaustion_pids $!"
    exhaustion_logs="$exhaustion_logs $log"
}

# Side by side, in KiB as /proc/meminfo counts: what the two print that they
# commit when full (1.8 and 3.5 GiB), and room for the builds and tests beside
# them.
both_need=$(((18 + 35 + 25) * 1024 * 1024 / 10))
available=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)

cmake --preset windows
cmake --build --preset windows --target Termhoard exhaustion_client exhaustion_client_laa
if [ "$available" -ge "$both_need" ]; then
    run_exhaustion laa --tests-regex '^exhaustion_client_laa$'
    run_exhaustion plain --tests-regex '^exhaustion_client$'
else
    # In one ctest run they take turns, the longer first.
    echo "$((available / 1024)) MiB available: the exhaustion clients run one after the other"
    run_exhaustion both --label-regex exhaustion
fi

cmake --build --preset windows
ctest --preset windows --label-exclude exhaustion
for preset in windows-x64 asan tsan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

echo "The exhaustion clients of the windows build:"
status=0
for pid in $exhaustion_pids; do
    wait "$pid" || status=$?
done
exhaustion_pids=""
for log in $exhaustion_logs; do
    cat "$log"
done
exit "$status"
