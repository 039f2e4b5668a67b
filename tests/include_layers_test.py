#!/usr/bin/env python3
"""Holds the tree's includes to the layers of the README's layout table:

- in src/, each folder includes only its own and the folders below it (the
  object model below the bag, the bag below the entry class and its class
  rows, those below the library and the demo), and the public header;
- no include circle among the product's files;
- tests/ and bench/ include nothing of each other, nor name each other's
  files in their CMake lists: what both need lies in shared/.

Each quoted include is found as the compilers find it: beside the including
file, then on the include paths the build gives."""
import os
import re
import sys

# What each folder of src/ may include, besides itself.
MAY_INCLUDE = {
    "abi": set(),
    "core": {"abi"},
    "entry": {"abi", "core"},
    "library": {"abi", "core", "entry"},
    "demo": {"abi", "core", "entry"},
}
INCLUDE_PATHS = ["src", "include", "tests", ".", "tests/library", "tests/reliability/client"]
SOURCE_SUFFIXES = (".h", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root, folder):
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def resolved_includes(root, path):
    """The files path includes, relative to root; those found nowhere (the
    system's, the peers') are left out."""
    with open(os.path.join(root, path), errors="replace") as f:
        text = f.read()
    found = []
    for name in INCLUDE.findall(text):
        for base in [os.path.dirname(path)] + INCLUDE_PATHS:
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(os.path.join(root, candidate)):
                found.append(candidate)
                break
    return found


def top(path, depth=1):
    return "/".join(path.split(os.sep)[:depth])


def layer_failures(root):
    failures, graph = [], {}
    for path in sources(root, "src"):
        folder = path.split(os.sep)[1]
        graph[path] = resolved_includes(root, path)
        for included in graph[path]:
            if included == os.path.join("include", "termhoard.h"):
                continue
            parts = included.split(os.sep)
            other = parts[1] if parts[0] == "src" else parts[0]
            if other != folder and other not in MAY_INCLUDE.get(folder, set()):
                failures.append("%s includes %s, a layer above or beside it" % (path, included))
    return failures, graph


def circle_failures(graph):
    """Every include circle among the product's files, once each."""
    failures, state = [], {}

    def visit(path, trail):
        state[path] = "open"
        for included in graph.get(path, []):
            if state.get(included) == "open":
                failures.append("include circle: %s" % " -> ".join(trail[trail.index(included):] + [included]))
            elif included not in state:
                visit(included, trail + [included])
        state[path] = "done"

    for path in sorted(graph):
        if path not in state:
            visit(path, [path])
    return failures


def apart_failures(root):
    failures = []
    for mine, theirs in (("tests", "bench"), ("bench", "tests")):
        for path in sources(root, mine):
            for included in resolved_includes(root, path):
                if top(included) == theirs:
                    failures.append("%s includes %s" % (path, included))
        for directory, _, names in os.walk(os.path.join(root, mine)):
            if "CMakeLists.txt" in names:
                lists = os.path.join(directory, "CMakeLists.txt")
                with open(lists) as f:
                    if re.search(r"\b%s/" % theirs, f.read()):
                        failures.append("%s names files of %s/" % (os.path.relpath(lists, root), theirs))
    return failures


def main():
    root = sys.argv[1]
    failures, graph = layer_failures(root)
    failures += circle_failures(graph) + apart_failures(root)
    for failure in failures:
        print("FAILED %s" % failure)
    if not failures:
        print("passed: %d files of src/ on their layers, no include circle, tests/ and bench/ apart" % len(graph))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
