#!/bin/sh
# Installs with apt what one command of this tree needs and is missing; quick
# when all is present. The argument names the command's set, each holding the
# one before it, but for the benchmark's plotting, which only bench needs:
#   demo   run-demo.sh: the demo alone
#   bench  run-bench.sh: both Windows builds, whole, and the plots of its results
#   tests  run-tests.sh (the default): every build and test
set -eu

# CMake and Ninja, the 32-bit MinGW-w64 cross compiler (its headers and
# libraries; clang and lld of LLVM 16 compile and link), and Wine with its
# 32-bit loader, in which the demo runs.
demo="cmake ninja-build g++-mingw-w64-i686-posix clang-16 lld-16 wine wine32:i386"
# The 64-bit cross compiler and Wine's 64-bit loader; widl (mingw-w64-tools)
# for the type library, which finds oaidl.idl among Wine's headers
# (libwine-dev); llvm-dlltool (llvm) for the MSVC-ABI import library;
# googletest, tmux and Python for the tests the builds configure; the ordered
# set and the open-addressing set the benchmark compares with, and the word
# list it reads.
bench="$demo g++-mingw-w64-x86-64-posix wine64 mingw-w64-tools libwine-dev llvm googletest tmux python3 \
    libtsl-ordered-map-dev robin-map-dev wamerican"
# The native builds (g++, and clang with its sanitizer and fuzzer runtime),
# gdb, which reads the kit's symbols in a test, lld for the MSVC-ABI clients
# built with clang-cl, and for the kit's examples Go, Rust with its standard
# library for x86_64-pc-windows-gnu, and pkgconf.
tests="$bench g++ gdb clang libclang-rt-14-dev lld golang-go rustc libstd-rust-dev-windows pkgconf"

# What run-bench.sh draws its plots with.
plots="python3-matplotlib"

case "${1:-tests}" in
    demo) wanted=$demo ;;
    bench) wanted="$bench $plots" ;;
    tests) wanted=$tests ;;
    *) echo "usage: $0 [demo|bench|tests]" >&2; exit 2 ;;
esac

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=""
for pkg in $wanted; do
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
