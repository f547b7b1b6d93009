#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""vorka.wasm on the screen buffer that a host shows (VORKA_CONSOLE, as the
web page runs it) against the Unix program on a terminal of the same size.

Usage: wasm_screen_test.py MODULE NATIVE

  MODULE  vorka.wasm, run by the bare host tests/e2e/wasi_host.mjs under node
  NATIVE  the Unix program of the same sources, run in a tmux pane of its own

For every tail of tests/e2e/wasm_test.py's table and consoles of several
sizes, the program starts on a blank screen with the cursor at the top
left, as in a terminal just cleared: every row of the screen buffer has the
glyphs of the terminal's row, every glyph the colours the terminal shows,
the cursor stands where the terminal's does, and the rows that a wrapped
line goes on from are the ones the terminal marks (its lines joined, as
tmux's capture-pane -J joins them, are the same). The host gets the exit
status with all 32 bits, as Windows gives it: the value of the Decimal
line that the Unix program draws, 0 without a report; its low 8 bits are
the Unix program's status. A size the
screen buffer has no room for, or not written as COLUMNSxROWS, shows no
console: nothing is drawn and the status is the low 8 bits.

Exit status: 0 passed, 1 failed, 125 skipped.
"""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from terminal_screen import command_tail, screen_on_terminal, terminal_colours, whole_status
from wasm_test import TAILS, title

HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wasi_host.mjs")
DEADLINE_SECONDS = 120
# Consoles (columns, rows): the page's desktop and a phone's, small ones
# that scroll and wrap everything, one column, one row, a wide one.
SIZES = [(80, 25), (42, 25), (40, 10), (20, 3), (1, 25), (30, 1), (132, 50)]
# Sizes the host names that show no console.
NO_CONSOLE = ["0x25", "80x0", "257x10", "10x257", "100x100", "80", "80x25x", "x25", "80X25",
              " 80x25", "-80x25"]


def on_host(module, tail, console):
    """The module's run on a screen buffer named by CONSOLE: its report."""
    options = {"args": ["vorka", command_tail(tail)] if tail else ["vorka"],
               "env": {"VORKA_CONSOLE": console}, "screen": True}
    done = subprocess.run(["node", "--no-warnings", "--experimental-wasi-unstable-preview1", HOST,
                           module, "-"], input=json.dumps(options).encode(), capture_output=True,
                          timeout=DEADLINE_SECONDS, check=False)
    try:
        report = json.loads(done.stderr.decode("utf-8", "replace").strip().split("\n")[-1])
    except ValueError:
        raise RuntimeError("the host ended with %d: %s" % (done.returncode, done.stderr[-600:]))
    report["stdout"] = done.stdout
    return report


def joined_rows(screen):
    """The screen buffer's rows with each wrapped line joined, as tmux
    joins them: a continued row whole, the others without trailing blanks."""
    lines, line = [], ""
    for text, continues in zip(screen["text"], screen["continues"]):
        line += text
        if not continues:
            lines.append(line.rstrip(" "))
            line = ""
    if line:
        lines.append(line.rstrip(" "))
    return lines


def screen_case(module, native, tail, size):
    columns, rows = size
    report = on_host(module, tail, "%dx%d" % size)
    terminal_screen = screen_on_terminal(native, tail, size)
    text, colours, joined = (terminal_screen[key] for key in ("text", "colours", "joined"))
    cursor, status, lines = (terminal_screen[key] for key in ("cursor", "status", "lines"))
    screen = report["screen"]
    failures = []
    if (screen["columns"], screen["rows"]) != size:
        failures.append("a screen buffer of %dx%d" % (screen["columns"], screen["rows"]))
        return failures
    # tmux leaves out the blanks at the end of a row.
    shown = [row.rstrip(" ") for row in screen["text"]]
    terminal = [row.rstrip(" ") for row in text]
    if shown != terminal:
        failures.append("rows:\n  terminal      %r\n  screen buffer %r" % (terminal, shown))
    for y, (row, cells) in enumerate(zip(screen["attributes"], colours)):
        for x, (ch, terminal_colour) in enumerate(cells):
            if ch != " " and x < columns and terminal_colours(row[x]) != terminal_colour:
                failures.append("row %d column %d: %r in %r on the terminal, %r in the screen "
                                "buffer" % (y, x, ch, terminal_colour, terminal_colours(row[x])))
                break
    terminal_joined = [line.rstrip(" ") for line in joined]
    terminal_joined += [""] * (len(joined_rows(screen)) - len(terminal_joined))
    if joined_rows(screen) != terminal_joined:
        failures.append("wrapped lines:\n  terminal      %r\n  screen buffer %r" % (
            terminal_joined, joined_rows(screen)))
    continues = [bool(flag) for flag in screen["continues"]]
    if continues != terminal_screen["continues"]:
        failures.append("rows that go on below: terminal %r, screen buffer %r" % (
            [y for y, flag in enumerate(terminal_screen["continues"]) if flag],
            [y for y, flag in enumerate(continues) if flag]))
    if tuple(screen["cursor"]) != cursor:
        failures.append("cursor %r, on the terminal %r" % (tuple(screen["cursor"]), cursor))
    if report["status"] != whole_status(lines):
        failures.append("status %r, not the whole value %d of the Unix program's report" % (
            report["status"], whole_status(lines)))
    if report["status"] & 0xFF != status:
        failures.append("status %r, whose low 8 bits are not the Unix program's %d" % (
            report["status"], status))
    if report["stdout"]:
        failures.append("wrote %r to standard output" % report["stdout"][:200])
    if report["grew"] and len(" ".join(tail)) < 512:
        failures.append("the module's memory grew: the run took from the heap")
    return failures


def no_console_case(module, console):
    report = on_host(module, ["-5"], console)
    failures = []
    if report["screen"]["columns"] or report["screen"]["rows"]:
        failures.append("a screen buffer of %dx%d" % (report["screen"]["columns"],
                                                      report["screen"]["rows"]))
    if report["status"] != 251:
        failures.append("status %r, not 251" % report["status"])
    if report["stdout"]:
        failures.append("wrote %r" % report["stdout"][:200])
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    module, native = (os.path.abspath(path) for path in sys.argv[1:])
    for tool, package in (("node", "nodejs"), ("tmux", "tmux")):
        if shutil.which(tool) is None:
            return harness.skip("%s is not installed (Debian package %s)" % (tool, package))
    for path in (module, native):
        if not os.path.exists(path):
            print("FAIL: %s is missing" % path)
            return 1
    harness.exit_on_signals()
    cases = harness.Cases()
    runs = [(tail, size) for size in SIZES for tail in TAILS]
    # A few at a time: each waits mostly on node's start and on tmux.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = pool.map(lambda run: harness.guarded(screen_case, module, native, *run), runs)
        for (tail, size), failures in zip(runs, results):
            cases.report("%dx%d: %s" % (size[0], size[1], title(tail)), failures)
    for console in NO_CONSOLE:
        cases.run("VORKA_CONSOLE=%r shows no console" % console, no_console_case, module, console)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
