#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The web page's weight: every file of the folder that tools/make-web.sh
assembled, each compressed by gzip -9 as a server would send it, adds up to
at most LIMIT_KIB (both vorka.wasm and vorka-wasm.js counted, though a
browser reads only one of them). Prints each file's figures.

Usage: web_size_test.py PAGE_FOLDER LIMIT_KIB
Exit status: 0 passed, 1 failed, 125 skipped (no page in PAGE_FOLDER).
"""
import gzip
import os
import sys

# The build scripts' marker of their output folder, not part of the page.
MARKER = ".vorka-output"


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    folder, limit = sys.argv[1], float(sys.argv[2]) * 1024
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("SKIP: no page in %s (tools/make-web.sh assembles it from a WebAssembly build of "
              "the program)" % folder)
        return 125
    total = 0
    names = sorted(name for name in os.listdir(folder)
                   if name != MARKER and os.path.isfile(os.path.join(folder, name)))
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        compressed = len(gzip.compress(data, compresslevel=9, mtime=0))
        total += compressed
        print("%-16s %8d bytes, %8d compressed" % (name, len(data), compressed))
    if "vorka.wasm" not in names:
        print("FAIL: the page in %s has no vorka.wasm: %r" % (folder, names))
        return 1
    if total > limit:
        print("FAIL: %.1f KiB compressed, more than %.0f KiB" % (total / 1024, limit / 1024))
        return 1
    print("ok: %d files, %.1f KiB compressed, at most %.0f KiB" % (len(names), total / 1024,
                                                                  limit / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
