#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Builds the stand-in for vorka.wasm (tests/e2e/web/standin.c): records
what the native program writes to an 80x25 pseudo-terminal for each command
tail given (cut at blanks into its arguments, as a shell would), as it
writes it (no line-end translation), with its exit status, and compiles the
replaying module with clang for wasm32-wasi, on wasi-libc (wasm-ld from lld).

Usage: web_standin.py NATIVE_VORKA OUT.wasm TAIL...
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS, ROWS = 80, 25


def record(vorka, tail):
    with harness.Pty(COLUMNS, ROWS) as pty:
        pty.pass_output_as_written()
        run = pty.run([vorka] + tail.split(), 60).ended()
    return run.output, run.status


def c_string(data):
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    vorka, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    entries = []
    for tail in dict.fromkeys(sys.argv[3:]):
        output, status = record(vorka, tail)
        # Each byte apart: "\x0a" + "b" must not read as one escape.
        entries.append("  {%s, (const uint8_t*)%s, %d, %d}," % (
            c_string(tail.encode()), '""'.join([""] + [c_string([b]) for b in output] + [""])
            if output else '""', len(output), status))
    with tempfile.TemporaryDirectory(prefix="vorka-standin-") as work:
        with open(os.path.join(work, "recordings.h"), "w", encoding="ascii") as f:
            f.write("static const struct recording recordings[] = {\n%s\n};\n" % "\n".join(entries))
        subprocess.run(["clang", "--target=wasm32-wasi", "-O2", "-I", work, "-Wl,--strip-all",
                        "-o", out, os.path.join(HERE, "web", "standin.c")], check=True, timeout=120)
    print("%s: %d recordings" % (out, len(entries)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
