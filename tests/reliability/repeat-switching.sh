#!/bin/sh
# Repeats the switch of a flooded bag under eight readers, beside the test
# run, which makes it a few times: repeat-switching.sh PRESET [COUNT]
# (tsan, windows or windows-x64; 1000 by default) runs COUNT floods of each
# plan on a new bag, on the classes compiled in under ThreadSanitizer or
# through Termhoard.dll under Wine. Build the preset first. A wrong answer or
# a race fails it; a hang ends it through the readers' watchdog.
set -eu
cd "$(dirname "$0")/../.."
preset="$1"
count="${2:-1000}"
build="build/$preset"
case "$preset" in
    tsan)
        TERMHOARD_FLOOD_ROUNDS=1 cmake/without-aslr.sh "$build/bin/thread_race_test" --gtest_brief=1 \
            --gtest_filter='SharedReaders.AFlood*' --gtest_repeat="$count" ;;
    windows | windows-x64)
        "$build/wine-prefix.sh" >/dev/null
        "$build/wine-run.sh" "$build/bin/readers_client.exe" "$count" ;;
    *) echo "unknown preset $preset" >&2; exit 1 ;;
esac
echo "$preset: $count floods of each plan switched under eight readers, every answer right"
