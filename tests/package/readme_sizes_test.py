#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""How tools/readme-sizes.py reads a row's files: the figure a size gives,
and the figures a size on the edge between two may read as, since an
archive's compressed size moves by a few bytes with the time it holds."""
import importlib.util
import os
import sys
import tempfile

module_file = importlib.util.spec_from_file_location(
    "readme_sizes", os.path.join(os.path.dirname(__file__), "..", "..", "tools", "readme-sizes.py"))
readme_sizes = importlib.util.module_from_spec(module_file)
module_file.loader.exec_module(readme_sizes)

# file sizes in bytes, the size cell written in, and every cell that
# passes; an edge lies at 10.15 KiB = 10393.6 bytes, at 10.25 KiB = 10496,
# at 16 KiB (one decimal below, whole figures above) and at 38.5 KiB = 39424
# (which rounds to the even 38).
CASES = [
    ([10240], "10.0 KiB", {"10.0 KiB"}),
    ([10393], "10.1 KiB", {"10.1 KiB", "10.2 KiB"}),
    ([10394], "10.2 KiB", {"10.1 KiB", "10.2 KiB"}),
    ([10500], "10.3 KiB", {"10.2 KiB", "10.3 KiB"}),
    ([10530], "10.3 KiB", {"10.3 KiB"}),
    ([16383], "16.0 KiB", {"16.0 KiB", "16 KiB"}),
    ([39000], "38 KiB", {"38 KiB"}),
    ([39424], "38 KiB", {"38 KiB", "39 KiB"}),
    ([20000, 20000], "20 KiB each", {"20 KiB each"}),
    ([21504, 22528], "21 KiB, 22 KiB", {"21 KiB, 22 KiB"}),
    ([10393, 10394], "10.1 KiB, 10.2 KiB",
     {"10.1 KiB each", "10.2 KiB each", "10.1 KiB, 10.2 KiB", "10.2 KiB, 10.1 KiB"}),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as dist:
        for sizes, real, readings in CASES:
            names = []
            for index, size in enumerate(sizes):
                names.append("file%d" % index)
                with open(os.path.join(dist, names[-1]), "wb") as f:
                    f.write(b"\0" * size)
            got_real, got_readings = readme_sizes.row_sizes(dist, names)
            if (got_real, got_readings) == (real, readings):
                print("ok: %s reads %s (or %s)" % (sizes, real, ", ".join(sorted(readings))))
            else:
                failures += 1
                print("FAIL: %s reads %s (or %s), expected %s (or %s)" % (
                    sizes, got_real, ", ".join(sorted(got_readings)), real, ", ".join(sorted(readings))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
