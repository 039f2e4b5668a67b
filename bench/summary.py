#!/usr/bin/python3
"""Compact tables from the CSV that termhoard_bench writes: Termhoard's ns per
string with each peer's time as a multiple of it, and the heap footprint per
string of every peer, and the entries Termhoard reads per hit and per miss."""
import csv
import sys
from collections import defaultdict

OPERATIONS = ["Add new", "Add present", "Find hit", "Find hit in order", "Find miss", "Item", "Clear+refill",
              "Release+new+refill", "Destroy full"]
REFERENCE = "Termhoard"
PEERS = {"unordered_map+vector": "map", "tsl::ordered_set": "tsl", "Scripting.Dictionary": "dict"}


def main(path):
    values = defaultdict(dict)  # (keys, n, measure) -> {peer: value}
    workloads = []
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            workload = (row["keys"], int(row["n"]))
            if workload not in workloads:
                workloads.append(workload)
            values[workload + (row["measure"],)][row["peer"]] = float(row["value"])

    print("Termhoard ns per string (map / tsl / dict time as a multiple of Termhoard's; above 1: Termhoard faster)")
    print()
    print("| keys | N | " + " | ".join(OPERATIONS) + " |")
    print("|---|---:|" + "---:|" * len(OPERATIONS))
    for keys, n in workloads:
        cells = []
        for operation in OPERATIONS:
            peers = values.get((keys, n, operation), {})
            own = peers.get(REFERENCE)
            if own is None:
                cells.append("-")
                continue
            ratios = " / ".join(f"{peers[p] / own:.2f}" if p in peers else "-" for p in PEERS)
            cells.append(f"{own:.0f} ({ratios})")
        print(f"| {keys} | {n} | " + " | ".join(cells) + " |")
    print()
    print("Peak heap footprint per distinct string, bytes")
    print()
    print(f"| keys | N | {REFERENCE} | " + " | ".join(PEERS) + " |")
    print("|---|---:|---:|" + "---:|" * len(PEERS))
    for keys, n in workloads:
        peers = values.get((keys, n, "heap footprint"), {})
        if REFERENCE in peers:
            cells = [f"{peers[p]:.1f}" if p in peers else "-" for p in PEERS]
            print(f"| {keys} | {n} | {peers[REFERENCE]:.1f} | " + " | ".join(cells) + " |")

    print()
    print("Entries Termhoard reads per lookup")
    print()
    print("| keys | N | per hit | per miss |")
    print("|---|---:|---:|---:|")
    for keys, n in workloads:
        hit = values.get((keys, n, "visits per hit"), {}).get(REFERENCE)
        miss = values.get((keys, n, "visits per miss"), {}).get(REFERENCE)
        if hit is not None and miss is not None:
            print(f"| {keys} | {n} | {hit:.2f} | {miss:.2f} |")


if __name__ == "__main__":
    main(sys.argv[1])
