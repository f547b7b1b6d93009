#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The web page's weight, each file of the folder that tools/make-web.sh
assembled compressed by gzip -9, as a server sends it: what a browser reads
from a server for the page (every file but vorka-wasm.js, which only a page
opened from disk reads instead of vorka.wasm, and the files that no page
reads: vorka-node.mjs, NOTICE.txt) adds up to at most LIMIT_KB, in units of
1000 bytes. Prints each file's figures and the whole folder's.
(web_page_test.py counts what its server really sends.)

Usage: web_size_test.py PAGE_FOLDER LIMIT_KB
Exit status: 0 passed, 1 failed, 125 skipped (no page in PAGE_FOLDER).
"""
import gzip
import os
import sys

# The build scripts' marker of their output folder, not part of the page.
MARKER = ".vorka-output"
# No page reads these from a server.
NOT_SERVED = {"vorka-wasm.js", "vorka-node.mjs", "NOTICE.txt"}


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    folder, limit = sys.argv[1], float(sys.argv[2]) * 1000
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("SKIP: no page in %s (tools/make-web.sh assembles it from a WebAssembly build of "
              "the program)" % folder)
        return 125
    served = total = 0
    names = sorted(name for name in os.listdir(folder)
                   if name != MARKER and os.path.isfile(os.path.join(folder, name)))
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        compressed = len(gzip.compress(data, compresslevel=9, mtime=0))
        total += compressed
        if name not in NOT_SERVED:
            served += compressed
        print("%-22s %8d bytes, %8d compressed%s" % (name, len(data), compressed,
                                                      "" if name not in NOT_SERVED else ", not served"))
    print("the whole folder: %d bytes compressed" % total)
    if "vorka.wasm" not in names:
        print("FAIL: the page in %s has no vorka.wasm: %r" % (folder, names))
        return 1
    if served > limit:
        print("FAIL: a server sends %d bytes compressed, more than %d" % (served, limit))
        return 1
    print("ok: a server sends %d bytes compressed, at most %d" % (served, limit))
    return 0


if __name__ == "__main__":
    sys.exit(main())
