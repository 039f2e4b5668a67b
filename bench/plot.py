#!/usr/bin/python3
"""Draws ns per Add and per Find against N for every peer, from the CSV that
termhoard_bench writes: one panel per operation, one line per peer and key set."""
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

OPERATIONS = ["Add new", "Add present", "Find hit", "Find miss"]


def read(path):
    series = defaultdict(dict)  # (operation, peer, keys) -> {n: ns}
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            if row["measure"] in OPERATIONS:
                series[(row["measure"], row["peer"], row["keys"])][int(row["n"])] = float(row["value"])
    return series


def draw(series, out):
    peers = sorted({peer for (_, peer, _) in series})
    keysets = sorted({keys for (_, _, keys) in series})
    colours = dict(zip(peers, plt.rcParams["axes.prop_cycle"].by_key()["color"]))
    dashes = ["-", "--", ":", "-.", (0, (5, 1)), (0, (3, 1, 1, 1, 1, 1)), (0, (1, 3))]
    styles = {keys: dashes[i % len(dashes)] for i, keys in enumerate(keysets)}
    figure, axes = plt.subplots(2, 2, figsize=(12, 9), sharex=True)
    for axis, operation in zip(axes.flat, OPERATIONS):
        for peer in peers:
            for keys in keysets:
                points = series.get((operation, peer, keys))
                if not points:
                    continue
                ns = sorted(points)
                axis.plot(ns, [points[n] for n in ns], linestyle=styles[keys], marker="o", color=colours[peer],
                          label=f"{peer}, {keys}")
        axis.set_title(operation)
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_xlabel("N (distinct strings)")
        axis.set_ylabel("ns per string")
        axis.grid(True, which="both", alpha=0.3)
    handles, labels = axes.flat[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="lower center", ncol=4, fontsize="small")
    figure.suptitle("Termhoard and its peers under Wine, 32-bit (lower is better)")
    figure.tight_layout(rect=(0, 0.12, 1, 0.97))
    figure.savefig(out, dpi=90)


if __name__ == "__main__":
    draw(read(sys.argv[1]), sys.argv[2])
