#!/bin/sh
# Runs a program with address-space randomisation off where the system lets
# it: ThreadSanitizer of the host compiler cannot place its shadow memory on
# kernels that randomise mappings with more bits than it expects, and Wine
# without its preloader cannot always map what must lie at fixed addresses
# (wine-run.sh.in). Where the personality cannot be changed, the program runs
# as it is.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
