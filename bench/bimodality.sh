#!/bin/sh
# Process-to-process spread of the bag's lookups: the benchmark's hits and
# misses at N = 100,000 on random 12-byte keys and on ids, in ten processes
# of each build, each figure the median of its process's three runs. Prints,
# for each build, key set, face and lookup, the ten medians and the slowest
# over the fastest; a bag whose speed depends on where the allocator or the
# loader put its arrays shows it here, where one process alone cannot. The
# peers' spread in the same processes is printed beside: what spreads them
# as much is the machine's (other processes' use of the shared cache and
# memory), not the bag's. Run it pinned and niced on a quiet machine:
#   taskset -c 12,13 nice bench/bimodality.sh [--processes P] [--arch x86|x64]
set -eu
cd "$(dirname "$0")/.."
processes=10
arches="x86 x64"
while [ $# -gt 0 ]; do
    case "$1" in
        --processes) processes="$2"; shift 2 ;;
        --arch) arches="$2"; shift 2 ;;
        *) echo "usage: $0 [--processes P] [--arch x86|x64]" >&2; exit 2 ;;
    esac
done
out=build/bench-results/bimodality
rm -rf "$out"
mkdir -p "$out"
for arch in $arches; do
    for keys in len12 ids; do
        p=1
        while [ "$p" -le "$processes" ]; do
            ./run-bench.sh --arch "$arch" --only "$keys" --min-n 100000 --max-n 100000 --memory no >/dev/null 2>&1 || true
            cp "build/bench-results/$arch.csv" "$out/$arch-$keys-$p.csv"
            p=$((p + 1))
        done
    done
done
python3 - "$out" <<'PY'
import csv, glob, os, sys
# The bag's faces, then the peers of its goals, as controls.
PEERS = ("Termhoard", "Termhoard bytes", "tsl::ordered_set", "tsl::robin_set+vector")
figures = {}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.csv"))):
    arch = os.path.basename(path).split("-")[0]
    for row in csv.DictReader(open(path)):
        if row["peer"] in PEERS and row["measure"] in ("Find hit", "Find miss"):
            figures.setdefault((arch, row["keys"], row["peer"], row["measure"]), []).append(float(row["value"]))
print("| build | keys | face or peer | lookup | ns per string, each process | slowest / fastest |")
print("|---|---|---|---|---|---:|")
for (arch, keys, peer, measure), values in sorted(figures.items(), key=lambda f: (f[0][0], f[0][1], f[0][3], PEERS.index(f[0][2]))):
    print(f"| {arch} | {keys} | {peer} | {measure} | {' '.join(f'{v:.1f}' for v in values)} | {max(values) / min(values):.2f} |")
PY
