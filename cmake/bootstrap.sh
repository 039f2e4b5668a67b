#!/bin/sh
# Installs whatever the builds, tests and benchmarks need and is missing;
# quick when all is present.
set -eu

need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# MinGW-w64 for both architectures, with widl (mingw-w64-tools) for the type
# library; Wine with its 32-bit and 64-bit halves, and its Windows headers,
# on which the MSVC-ABI clients (clang-cl, lld-link, llvm-dlltool from clang,
# lld, llvm) are built and where widl finds oaidl.idl. The kit's Go and Rust
# examples are built with Debian's Go and Rust (its standard library for
# x86_64-pc-windows-gnu), its pkg-config example with pkgconf.
for pkg in cmake ninja-build g++ g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools googletest tmux \
    wine wine32:i386 wine64 libwine-dev llvm lld libtsl-ordered-map-dev wamerican \
    python3-matplotlib clang libclang-rt-14-dev golang-go rustc libstd-rust-dev-windows pkgconf; do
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
