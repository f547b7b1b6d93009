#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Builds the stand-in for vorka.wasm (tests/e2e/web/standin.c): records
the screen that the native program leaves on a terminal of each console's
size, for each command tail given (cut at blanks into its arguments, as a
shell would), read from a tmux pane (tests/e2e/terminal_screen.py): each
cell's glyph and colours, the rows that a wrapped line goes on from, the
cursor, and the status with all 32 bits, as the program gives it to a host
that shows its console. Then it compiles the replaying module with clang
for wasm32-wasi, on wasi-libc (wasm-ld from lld), exporting its screen
buffer as the program does.

Usage: web_standin.py NATIVE_VORKA OUT.wasm < RECORDINGS
RECORDINGS: "COLUMNS ROWS TAIL", one a line (web_page_test.py --recordings).
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from terminal_screen import console_attributes, screen_on_terminal, whole_status

HERE = os.path.dirname(os.path.abspath(__file__))


def c_string(data):
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


def recording(native, tail, columns, rows):
    """The C initialiser of one recording."""
    screen = screen_on_terminal(native, tail.split(), (columns, rows))
    glyphs, attributes = [], []
    for text, cells in zip(screen["text"], screen["colours"]):
        row = [(ch, console_attributes(colours)) for ch, colours in cells][:columns]
        # tmux leaves out the blanks at a row's end; blanks show no colours.
        row += [(" ", 7)] * (columns - len(row))
        glyphs += [ord(ch) for ch, _ in row]
        attributes += [7 if ch == " " else a for ch, a in row]
    continues = "".join("1" if flag else "0" for flag in screen["continues"])
    return "  {%s, %d, %d, %d, %d, %d, \"%s\",\n   (const uint16_t[]){%s},\n   (const uint8_t[]){%s}}," % (
        c_string(tail.encode()), columns, rows, screen["cursor"][0], screen["cursor"][1],
        whole_status(screen["lines"]), continues, ",".join(map(str, glyphs)),
        ",".join(map(str, attributes)))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    native, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wanted = []
    for line in sys.stdin.read().split("\n"):
        if line:
            columns, rows, tail = line.split(" ", 2) if line.count(" ") >= 2 else line.split(" ") + [""]
            wanted.append((tail, int(columns), int(rows)))
    entries = [recording(native, tail, columns, rows) for tail, columns, rows in dict.fromkeys(wanted)]
    with tempfile.TemporaryDirectory(prefix="vorka-standin-") as work:
        with open(os.path.join(work, "recordings.h"), "w", encoding="ascii") as f:
            f.write("static const struct recording recordings[] = {\n%s\n};\n" % "\n".join(entries))
        subprocess.run(["clang", "--target=wasm32-wasi", "-O2", "-I", work, "-Wl,--strip-all",
                        "-Wl,--export=vorka_console", "-o", out,
                        os.path.join(HERE, "web", "standin.c")], check=True, timeout=120)
    print("%s: %d recordings" % (out, len(entries)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
