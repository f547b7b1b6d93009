#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Checks the sizes that the tables of README.md (the downloads) and
CONTRIBUTING.md (every artifact of a release) give for the release's files
against the files themselves, or writes the real sizes in.

usage: tools/readme-sizes.py DIST [--write]

DIST is a release folder (tools/release.sh). A table with a last column
"Size" is read row by row: the files a row names in its first cell, each
in backquotes, must all be in DIST, and its size cell must read as their
sizes read (a row with an empty size cell aside): in KiB, with one decimal
below 16 KiB and whole above; "N KiB each" when every file of the row reads
the same, else one size per file in the order named. A size within 16 bytes
of the edge between two figures may read as either. With --write, the
documents get the real sizes; without, a difference is an error (status 1),
with the command that writes them.
Each document must hold at least one such table.
"""
import itertools
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCUMENTS = ("README.md", "CONTRIBUTING.md")


def size_text(size):
    kib = size / 1024
    return ("%.1f KiB" % kib) if kib < 16 else ("%d KiB" % round(kib))


# The archives hold the time of the commit they are made from, and a
# compressed archive's size moves by a few bytes with it: a size this close
# to the edge between two figures may read as either.
EDGE_BYTES = 16


def row_text(texts):
    if len(texts) > 1 and len(set(texts)) == 1:
        return texts[0] + " each"
    return ", ".join(texts)


def row_sizes(dist, names):
    """The row's size cell as the files read, and every reading that a few
    bytes more or less would give."""
    sizes = [os.path.getsize(os.path.join(dist, name)) for name in names]
    readings = [sorted({size_text(max(size + delta, 0)) for delta in (-EDGE_BYTES, 0, EDGE_BYTES)})
                for size in sizes]
    return row_text([size_text(size) for size in sizes]), \
        {row_text(list(texts)) for texts in itertools.product(*readings)}


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def main(argv):
    if argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--write"):
        print("usage: tools/readme-sizes.py DIST [--write]", file=sys.stderr)
        return 2
    dist, write = argv[1], len(argv) == 3
    faults, counted = [], []
    for document in DOCUMENTS:
        rows = check_document(document, dist, write, faults)
        counted.append("%s's %d" % (document, rows))
    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        print("The sizes are written in by: tools/readme-sizes.py %s --write" % dist)
        return 1
    print("ok: %s rows of sizes are those of %s" % (" and ".join(counted), dist))
    return 0


def check_document(document, dist, write, faults):
    """The rows of sizes in one document, checked or written; the faults
    are added to the list given."""
    path = os.path.join(ROOT, document)
    lines = open(path, encoding="utf-8").read().split("\n")
    own_faults, rows, sized = [], 0, False
    for index, line in enumerate(lines):
        if not line.startswith("|"):
            sized = False
            continue
        row = cells(line)
        if row[-1] == "Size":
            sized = True
            continue
        # The table's rule, and rows that give no size (SHA256SUMS).
        if not sized or set(row[0]) <= set("-: ") or not row[-1]:
            continue
        names = re.findall(r"`([^`]+)`", row[0])
        missing = [name for name in names if not os.path.isfile(os.path.join(dist, name))]
        if not names or missing:
            own_faults.append("%s:%d names %s, which %s does not hold" % (
                document, index + 1, ", ".join(missing) or "no file", dist))
            continue
        rows += 1
        real, readings = row_sizes(dist, names)
        if row[-1] not in readings or (write and row[-1] != real):
            if write:
                lines[index] = line[:line.rstrip().rstrip("|").rstrip().rfind("|") + 1] + " %s |" % real
            else:
                own_faults.append("%s:%d gives %s for %s; the release's files are %s" % (
                    document, index + 1, row[-1], ", ".join(names), real))
    if rows == 0:
        own_faults.append("%s has no table of the release's files with their sizes" % document)
    if write and not own_faults:
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines))
    faults += own_faults
    return rows


if __name__ == "__main__":
    sys.exit(main(sys.argv))
