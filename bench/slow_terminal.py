#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Times a program on a pseudo-terminal that plays a terminal across a slow
link: whatever the program asks the terminal is answered only after a round
trip of 300 ms. A program that asks nothing pays none of it.

Usage: slow_terminal.py RUNS OUTPUT PROGRAM [ARGS...] -- OTHER [ARGS...]

Starts the two commands in turn, RUNS times each, every one with the
pseudo-terminal as its controlling terminal and its standard descriptors,
and appends "name seconds" lines to OUTPUT (name: the base name of the
command's program; seconds: from its start to its end, as
tests/terminal_harness.py sees them).
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import terminal_harness as harness  # noqa: E402  pylint: disable=wrong-import-position

ROUND_TRIP_SECONDS = 0.3
ROWS, COLUMNS = 24, 80
DEADLINE_SECONDS = 10
# Device status and attribute queries: what a terminal answers.
QUERY = re.compile(rb"\x1b\[[0-9;?>=]*[nc]")


class FarTerminal:
    """Answers each query after the round trip with a cursor report, as a
    far terminal would."""

    def __init__(self, pty):
        self.pty, self.due = pty, []

    def __call__(self, data):
        for _ in QUERY.finditer(data):
            self.due.append(time.monotonic() + ROUND_TRIP_SECONDS)
        while self.due and self.due[0] <= time.monotonic():
            self.due.pop(0)
            self.pty.type(b"\x1b[24;1R")


def main():
    if len(sys.argv) < 5 or "--" not in sys.argv:
        raise SystemExit(__doc__)
    runs, output = int(sys.argv[1]), sys.argv[2]
    split = sys.argv.index("--")
    commands = [sys.argv[3:split], sys.argv[split + 1:]]
    lines = []
    with harness.Pty(COLUMNS, ROWS) as pty:
        far = FarTerminal(pty)
        for _ in range(runs):
            for command in commands:
                run = pty.run(command, DEADLINE_SECONDS, on_output=far).ended()
                lines.append("%s %.6f" % (os.path.basename(command[0]), run.seconds))
    with open(output, "a", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
