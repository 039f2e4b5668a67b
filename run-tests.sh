#!/bin/sh
# Installs what is missing, builds the presets and runs every test: the
# product under Wine, the portable code with sanitizers and the fuzzer (its
# seed corpus replayed, then about a minute of fresh fuzzing), and the racing
# cases under ThreadSanitizer.
#
# The 32-bit exhaustion clients take longer than all the rest together and
# keep one core busy: once the other windows tests are done, they run in the
# background beside the other builds and their tests, as they run beside the
# console tests in one ctest run; their output follows at the end.
set -eu
cd "$(dirname "$0")"
./cmake/bootstrap.sh tests

exhaustion_log=build/windows/exhaustion-tests.log
exhaustion_pid=""
stop_exhaustion() {
    if [ -n "$exhaustion_pid" ]; then
        kill "$exhaustion_pid" 2>/dev/null || true
    fi
}
trap stop_exhaustion EXIT

for preset in windows windows-x64 asan tsan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    if [ "$preset" = windows ]; then
        ctest --preset windows --label-exclude exhaustion
        ctest --preset windows --label-regex exhaustion >"$exhaustion_log" 2>&1 &
        exhaustion_pid=$!
    else
        ctest --preset "$preset"
    fi
done

echo "The exhaustion clients of the windows build:"
status=0
wait "$exhaustion_pid" || status=$?
exhaustion_pid=""
cat "$exhaustion_log"
exit "$status"
