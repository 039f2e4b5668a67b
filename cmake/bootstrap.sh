#!/bin/sh
# Installs whatever the builds, tests and benchmarks need and is missing;
# quick when all is present.
set -eu

need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

for pkg in cmake ninja-build g++ g++-mingw-w64-i686-posix googletest tmux wine wine32:i386 libbenchmark-dev libtsl-ordered-map-dev wamerican python3-matplotlib clang libclang-rt-14-dev; do
    have_pkg "$pkg" || need="$need $pkg"
done

if [ -z "$need" ]; then
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $need
