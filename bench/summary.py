#!/usr/bin/python3
"""A compact table from the CSV that termhoard_bench writes: for every key set
and N, Termhoard's ns per string and each peer's time as a multiple of it."""
import csv
import sys
from collections import defaultdict

OPERATIONS = ["Add new", "Add present", "Find hit", "Find miss", "Item", "Clear+refill", "Release+new+refill",
              "Destroy full"]
REFERENCE = "Termhoard"
SHORT = {"unordered_map+vector": "map", "tsl::ordered_set": "tsl", "Scripting.Dictionary": "dict"}


def main(path):
    values = defaultdict(dict)  # (keys, n, measure) -> {peer: value}
    workloads = []
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            workload = (row["keys"], int(row["n"]))
            if workload not in workloads:
                workloads.append(workload)
            values[workload + (row["measure"],)][row["peer"]] = float(row["value"])
    print("| keys | N | operation | Termhoard ns | " + " | ".join(f"{s} / Termhoard" for s in SHORT.values()) + " |")
    print("|---|---:|---|---:|" + "---:|" * len(SHORT))
    for keys, n in workloads:
        for operation in OPERATIONS:
            peers = values.get((keys, n, operation))
            if not peers or REFERENCE not in peers:
                continue
            own = peers[REFERENCE]
            ratios = [f"{peers[p] / own:.2f}" if p in peers else "-" for p in SHORT]
            print(f"| {keys} | {n} | {operation} | {own:.0f} | " + " | ".join(ratios) + " |")
    print()
    print("| keys | N | heap footprint per string: Termhoard | " + " | ".join(SHORT.values()) + " |")
    print("|---|---:|---:|" + "---:|" * len(SHORT))
    for keys, n in workloads:
        peers = values.get((keys, n, "heap footprint"))
        if peers and REFERENCE in peers:
            cells = [f"{peers[p]:.1f}" if p in peers else "-" for p in SHORT]
            print(f"| {keys} | {n} | {peers[REFERENCE]:.1f} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1])
