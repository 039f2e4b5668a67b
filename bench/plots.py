#!/usr/bin/python3
"""Draws the benchmark's plots from its own CSV files (x86.csv, x64.csv in
the results folder, as run-bench.sh leaves them): for every operation, ns per
string against N, the bag's faces beside every peer, one panel per key set
and architecture; and the committed memory per string at each key set's
largest N. With --headline it prints instead the table of ratios over every
key set and N that bench/README.md shows; with --readme it also puts that
table into the document, between its marker lines.

    /usr/bin/python3 bench/plots.py [results folder]      # into <folder>/plots
    /usr/bin/python3 bench/plots.py --headline [results folder]
    /usr/bin/python3 bench/plots.py --readme bench/README.md bench/results
"""
import argparse
import csv
import io
import os
import re
import statistics
import sys

ARCHES = ["x86", "x64"]
# Not times: drawn apart (memory), in the headline only (the ratios of the
# mix of long and short strings), or not at all (counts the tests hold).
NOT_TIMES = {"committed B per string", "heap B per string", "records read per hit", "keyed hash switches",
             "mix committed / its parts", "mix committed after Clear+refill / its parts"}
# Times that are a reference for another operation, drawn in its panels.
REFERENCES = {"Count (empty slot call)": "Item", "SysAllocStringByteLen+SysFreeString": "Item"}
BAG = "Termhoard"


def read_results(folder):
    """{arch: [row]} of the CSV files in folder, each row a dict with
    keys, n (int), peer, measure and value (float)."""
    results = {}
    for arch in ARCHES:
        path = os.path.join(folder, arch + ".csv")
        if not os.path.exists(path):
            continue
        with open(path, newline="") as f:
            results[arch] = [dict(row, n=int(row["n"]), value=float(row["value"])) for row in csv.DictReader(f)]
    if not results:
        sys.exit("no %s in %s" % (" or ".join(a + ".csv" for a in ARCHES), folder))
    return results


def in_order(values, rows, field):
    """values of field in the order they first come in rows."""
    seen = []
    for row in rows:
        if row[field] in values and row[field] not in seen:
            seen.append(row[field])
    return seen


def label_of(peer, measure):
    """The legend's name of a series: the bag's handle face says so, a
    reference line names its measure."""
    if measure in REFERENCES:
        return measure
    return BAG + " handles" if peer == BAG else peer


def style_of(peer, measure):
    """The bag's faces solid, its batches thinner, the baseline and the
    references dotted, the peers dashed."""
    if measure in REFERENCES:
        return dict(linestyle=":", linewidth=1.5, marker="x")
    if peer.startswith(BAG + " baseline"):
        return dict(linestyle=":", linewidth=1.5, marker=".")
    if peer.startswith(BAG + " batch"):
        return dict(linestyle="-", linewidth=1, marker=".", alpha=0.8)
    if peer.startswith(BAG):
        return dict(linestyle="-", linewidth=2.2, marker="o", markersize=4)
    return dict(linestyle="--", linewidth=1.8, marker="s", markersize=4)


def series_of(rows):
    """[(peer, measure)] of every series in rows, in a fixed order: the
    bag's faces, its batches, the baseline, the peers, the references."""
    def rank(item):
        peer, measure = item
        if measure in REFERENCES:
            return (4, 0)
        if peer.startswith(BAG + " baseline"):
            return (2, 0)
        if peer.startswith(BAG + " batch"):
            return (1, int(peer.split()[-1]))
        return (0, 0) if peer.startswith(BAG) else (3, 0)
    seen = []
    for row in rows:
        item = (row["peer"], row["measure"])
        if item not in seen:
            seen.append(item)
    return sorted(seen, key=rank)


# The bag's faces in blues, its batches in greens, light to dark as they
# grow, the baseline grey; the peers in colours of their own.
BAG_COLOURS = {BAG + " handles": "#1f4e9c", BAG + " bytes": "#4f9be8", BAG + " baseline": "#7f7f7f",
               BAG + " baseline bytes": "#bdbdbd"}
BATCH_COLOURS = ["#a6dba0", "#5aae61", "#1b7837", "#00441b"]
PEER_COLOURS = ["#d62728", "#9467bd", "#8c564b", "#ff7f0e", "#e377c2", "#bcbd22", "#17becf"]
REFERENCE_COLOURS = ["#000000", "#b8860b"]


def colours(labels):
    """One colour per legend name, the same in every figure."""
    palette, batches, peers, references = {}, iter(BATCH_COLOURS), iter(PEER_COLOURS), iter(REFERENCE_COLOURS)
    for label in labels:
        if label in BAG_COLOURS:
            palette[label] = BAG_COLOURS[label]
        elif label.startswith(BAG + " batch"):
            palette[label] = next(batches, "#000000")
        elif label in REFERENCES:
            palette[label] = next(references, "#000000")
        else:
            palette[label] = next(peers, "#000000")
    return palette


def save(figure, path):
    """Writes figure as a PNG of a few colours: a fifth of the bytes of full
    colour, for plots that are committed again with every run. No software
    or date goes into the file, so the same CSV draws the same bytes."""
    from PIL import Image
    drawn = io.BytesIO()
    figure.savefig(drawn, format="png", dpi=80)
    drawn.seek(0)
    image = Image.open(drawn).convert("RGB").quantize(colors=64, dither=Image.Dither.NONE)
    image.save(path, optimize=True)


def n_label(n):
    """1e3, 1e5: the sizes as the benchmark's options write them."""
    power = len(str(n)) - 1
    return "1e%d" % power if n == 10 ** power else format(n, ",")


def plot_operation(matplotlib, plt, results, operation, palette, path):
    """One figure: a pair of panels per key set, x86 beside x64 on one
    scale, ns per string against N, both on log scales, so that a ratio
    between two lines looks the same at every N and on either side."""
    arches = [a for a in ARCHES if a in results]
    keys = in_order({r["keys"] for a in arches for r in results[a] if r["measure"] == operation},
                    results[arches[0]], "keys")
    sizes = sorted({r["n"] for a in arches for r in results[a] if r["measure"] == operation})
    pairs_per_row = 2
    rows_of_panels = (len(keys) + pairs_per_row - 1) // pairs_per_row
    columns = pairs_per_row * len(arches)
    figure, axes = plt.subplots(rows_of_panels, columns, figsize=(3.4 * columns, 3.1 * rows_of_panels + 1.6),
                                squeeze=False)
    handles = {}
    for number, key in enumerate(keys):
        pair = [axes[number // pairs_per_row][(number % pairs_per_row) * len(arches) + i] for i in range(len(arches))]
        for axis, arch in zip(pair, arches):
            mine = [r for r in results[arch] if r["keys"] == key
                    and (r["measure"] == operation or REFERENCES.get(r["measure"]) == operation)]
            for peer, measure in series_of(mine):
                points = sorted((r["n"], r["value"]) for r in mine if r["peer"] == peer and r["measure"] == measure)
                label = label_of(peer, measure)
                line, = axis.plot([n for n, _ in points], [v for _, v in points], label=label,
                                  color=palette[label], **style_of(peer, measure))
                handles.setdefault(label, line)
            axis.set_xscale("log")
            axis.set_yscale("log")
            axis.set_xticks(sizes, [n_label(n) for n in sizes])
            axis.xaxis.set_minor_locator(matplotlib.ticker.NullLocator())
            axis.set_xlim(sizes[0] / 2, sizes[-1] * 2)
            axis.grid(True, which="both", alpha=0.3)
            axis.set_title("%s, %s" % (key, arch), fontsize=10)
            axis.set_xlabel("N", fontsize=8)
            axis.set_ylabel("ns per string", fontsize=8)
        # One scale for both architectures of a key set.
        low = min(axis.get_ylim()[0] for axis in pair)
        high = max(axis.get_ylim()[1] for axis in pair)
        for axis in pair:
            axis.set_ylim(low, high)
    for number in range(len(keys), rows_of_panels * pairs_per_row):
        for i in range(len(arches)):
            axes[number // pairs_per_row][(number % pairs_per_row) * len(arches) + i].set_visible(False)
    figure.suptitle("%s: ns per string against N (lower is better)" % operation)
    figure.legend(list(handles.values()), list(handles), loc="lower center", ncol=min(len(handles), 5), fontsize=9)
    legend_rows = (len(handles) + 4) // 5
    figure.tight_layout(rect=(0, 0.025 * legend_rows + 0.01, 1, 0.97))
    save(figure, path)
    plt.close(figure)


def plot_memory(plt, results, palette, path):
    """Committed bytes per string at each key set's largest N, a group of
    bars per key set, a panel per architecture that has them (a run with
    --memory no has none)."""
    arches = [a for a in ARCHES if any(r["measure"] == "committed B per string" for r in results.get(a, []))]
    figure, axes = plt.subplots(1, len(arches), figsize=(8 * len(arches), 4.6), squeeze=False, sharey=True)
    for column, arch in enumerate(arches):
        rows = [r for r in results[arch] if r["measure"] == "committed B per string"]
        # The key sets in the order of the time figures.
        keys = in_order({r["keys"] for r in rows}, results[arch], "keys")
        peers = [peer for peer, _ in series_of(rows)]
        width = 0.8 / len(peers)
        axis = axes[0][column]
        for i, peer in enumerate(peers):
            values = {r["keys"]: r["value"] for r in rows if r["peer"] == peer}
            # Memory is the bag's, whatever face filled it.
            label = peer
            bars = axis.bar([k + (i - (len(peers) - 1) / 2) * width for k in range(len(keys))],
                            [values.get(key, 0) for key in keys], width, label=label,
                            color=palette.get(label, BAG_COLOURS[BAG + " handles"]))
            if peer == BAG:
                axis.bar_label(bars, fmt="%.1f", fontsize=7)
        n = {r["keys"]: r["n"] for r in rows}
        axis.set_xticks(range(len(keys)), ["%s\nN = %s" % (key, format(n[key], ",")) for key in keys], fontsize=8)
        axis.set_title(arch)
        axis.grid(True, axis="y", alpha=0.3)
        if column == 0:
            axis.set_ylabel("committed bytes per string")
        axis.legend(fontsize=8)
    figure.suptitle("Memory: committed bytes per string, at each key set's largest N (lower is better)")
    figure.tight_layout()
    save(figure, path)
    plt.close(figure)


def file_name(operation):
    return "".join(c if c.isalnum() else "-" for c in operation.lower()).strip("-") + ".png"


def draw(folder):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker
    results = read_results(folder)
    everything = [r for rows in results.values() for r in rows]
    operations = in_order({r["measure"] for r in everything} - NOT_TIMES - set(REFERENCES), everything, "measure")
    palette = colours(list(dict.fromkeys(label_of(p, m) for p, m in series_of(everything))))
    out = os.path.join(folder, "plots")
    os.makedirs(out, exist_ok=True)
    for operation in operations:
        plot_operation(matplotlib, plt, results, operation, palette, os.path.join(out, file_name(operation)))
    drawn = [file_name(o) for o in operations]
    if any(r["measure"] == "committed B per string" for r in everything):
        plot_memory(plt, results, palette, os.path.join(out, "memory.png"))
        drawn.append("memory.png")
    print("plots in %s: %s" % (out, ", ".join(drawn)))


# The headline: (what, numerator peer and measure, denominator peer and measure).
def headline_rows(peers):
    rows = []
    others = [p for p in peers if not p.startswith(BAG)]
    faces = [("`AddBytes` new", "Add new"), ("`AddBytes` present", "Add present"), ("`FindBytes` hit", "Find hit"),
             ("`FindBytes` miss", "Find miss"), ("clear+refill", "Clear+refill"), ("destroying a full bag", "Destroy full")]
    for what, operation in faces:
        for other in others:
            rows.append(("%s / %s" % (what, other), (BAG + " bytes", operation), (other, operation)))
    rows.append(("`ItemBytes` / `Count` on the same bag", (BAG + " bytes", "Item"), (BAG + " bytes", "Count (empty slot call)")))
    rows.append(("`Item` / `SysAllocStringByteLen` + `SysFreeString`", (BAG, "Item"), (BAG, "SysAllocStringByteLen+SysFreeString")))
    for face, name in [(BAG, "handle face"), (BAG + " bytes", "bytes face")]:
        for operation in ["Add new", "Add present", "Find hit", "Find miss", "Item", "Clear+refill", "Destroy full"]:
            rows.append(("%s %s / baseline" % (name, operation), (face, operation), (face.replace(BAG, BAG + " baseline"), operation)))
    for batch in sorted({int(p.split()[-1]) for p in peers if p.startswith(BAG + " batch")}):
        for operation, single in [("Add new", "`AddMany` new / `AddBytes`"), ("Find hit", "`FindMany` hit / `FindBytes`")]:
            rows.append(("batch of %d, %s" % (batch, single), ("%s batch %d" % (BAG, batch), operation), (BAG + " bytes", operation)))
    return rows


def ratios(rows, numerator, denominator):
    """The ratio numerator / denominator of every key set and N that has both."""
    values = {}
    for row in rows:
        values[(row["keys"], row["n"], row["peer"], row["measure"])] = row["value"]
    out = []
    for (keys, n, peer, measure), value in values.items():
        if (peer, measure) == numerator and (keys, n) + denominator in values:
            out.append(value / values[(keys, n) + denominator])
    return out


def headline(folder):
    """The headline table, in Markdown, of the CSV files in folder."""
    lines = []
    results = read_results(folder)
    arches = [a for a in ARCHES if a in results]
    peers = in_order({r["peer"] for a in arches for r in results[a]}, results[arches[0]], "peer")
    lines.append("| over every key set and N | %s |" % " | ".join(arches))
    lines.append("|---|%s" % ("---|" * len(arches)))
    for what, numerator, denominator in headline_rows(peers):
        cells = []
        for arch in arches:
            found = ratios(results[arch], numerator, denominator)
            cells.append("%.2f to %.2f (%.2f)" % (min(found), max(found), statistics.median(found)) if found else "")
        if any(cells):
            lines.append("| %s | %s |" % (what, " | ".join(cells)))
    memory = {arch: {r["peer"]: (r["n"], r["value"]) for r in results[arch]
                     if r["measure"] == "committed B per string" and r["keys"] == "len12"} for arch in arches}
    if all(BAG in memory[arch] for arch in arches):
        peer = next((p for p in peers if not p.startswith(BAG)), None)
        cells = ["%.1f (%.1f)" % (memory[arch][BAG][1], memory[arch][peer][1]) if peer in memory[arch]
                 else "%.1f" % memory[arch][BAG][1] for arch in arches]
        lines.append("| committed B per string, len12, N = %s (%s) | %s |"
              % (format(memory[arches[0]][BAG][0], ","), peer, " | ".join(cells)))
    for measure, what in [("mix committed / its parts", "a few long among short"),
                          ("mix committed after Clear+refill / its parts", "after `Clear` and a refill")]:
        cells = []
        for arch in arches:
            found = {r["peer"]: r for r in results[arch] if r["measure"] == measure}
            cells.append("%.2f" % found[BAG]["value"] if BAG in found else "")
        if any(cells):
            n = next(r["n"] for a in arches for r in results[a] if r["measure"] == measure)
            lines.append("| `mix` of %s strings, %s: committed / its parts | %s |" % (format(n, ","), what, " | ".join(cells)))
    for measure in ["records read per hit", "keyed hash switches"]:
        cells = []
        for arch in arches:
            found = [r["value"] for r in results[arch] if r["peer"] == BAG and r["measure"] == measure]
            cells.append(("%.2f to %.2f" % (min(found), max(found)) if min(found) != max(found) else "%g" % found[0]) if found else "")
        lines.append("| %s, every key set and N | %s |" % (measure, " | ".join(cells)))
    cells = []
    for arch in arches:
        report = os.path.join(folder, arch + ".md")
        goals = re.search(r"^## Goals: (\d+) met, (\d+) missed", open(report).read(), re.M) if os.path.exists(report) else None
        cells.append("%s of %d" % (goals.group(1), int(goals.group(1)) + int(goals.group(2))) if goals else "")
    if any(cells):
        lines.append("| goals met (the benchmark's report) | %s |" % " | ".join(cells))
    return "\n".join(lines) + "\n"


# The headline table in a document lies between these two lines.
TABLE_START = "<!-- headline: bench/plots.py --readme -->"
TABLE_END = "<!-- end of headline -->"


def update_readme(readme, table):
    """Replaces the table between the markers in readme with table."""
    with open(readme) as f:
        text = f.read()
    start, end = text.find(TABLE_START), text.find(TABLE_END)
    if start < 0 or end < start:
        sys.exit("%s has no %s ... %s lines to put the headline between" % (readme, TABLE_START, TABLE_END))
    text = text[:start + len(TABLE_START)] + "\n" + table + text[end:]
    with open(readme, "w") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "results"))
    parser.add_argument("--headline", action="store_true", help="print the table of ratios instead of drawing")
    parser.add_argument("--readme", help="also put the table of ratios into this document, between its markers")
    args = parser.parse_args()
    if args.headline:
        sys.stdout.write(headline(args.folder))
        return
    draw(args.folder)
    if args.readme:
        update_readme(args.readme, headline(args.folder))


if __name__ == "__main__":
    main()
