#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Writes a C program that does what a run of PROGRAM does to its terminal
and no more: the same bytes in one write to stdout, the same exit status.

Usage: same_output.py [--terminal] OUTPUT.c PROGRAM [ARGS...]

With --terminal the run is recorded on an 80x24 pseudo-terminal that passes
the bytes on as written (no line-end translation); without it, on no
terminal, where the program writes nothing, and the C program only returns
the status. Built with
musl-gcc -O2 -static -s, it is what the standalone program is measured
against: its page faults (tests/e2e/page_faults_test.py) and its time
(tools/bench.sh).
"""

import subprocess
import sys

import os

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

COLUMNS, ROWS = 80, 24
DEADLINE_SECONDS = 20


def run(command, on_terminal):
    """(exit status, bytes written to the terminal)."""
    if on_terminal:
        with harness.Pty(COLUMNS, ROWS) as pty:
            pty.pass_output_as_written()
            done = pty.run(command, DEADLINE_SECONDS).ended()
        return done.status, done.output
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60, check=False)
    return done.returncode, b""


def c_source(written, status):
    """A C program that writes `written` to its stdout in one call and ends
    with `status`."""
    lines = ["#include <unistd.h>"]
    if written:
        lines.append('static const char bytes[] = "%s";' % "".join("\\%03o" % b for b in written))
        lines.append("int main(void) { write(1, bytes, sizeof bytes - 1); return %d; }" % status)
    else:
        lines.append("int main(void) { return %d; }" % status)
    return "\n".join(lines) + "\n"


def write_same_output(output, command, on_terminal):
    """Records the run and writes the C program to `output`; returns the
    run's exit status and bytes."""
    status, written = run(command, on_terminal)
    with open(output, "w", encoding="ascii") as f:
        f.write(c_source(written, status))
    return status, written


def main():
    arguments = sys.argv[1:]
    on_terminal = bool(arguments) and arguments[0] == "--terminal"
    if on_terminal:
        arguments = arguments[1:]
    if len(arguments) < 2:
        raise SystemExit(__doc__)
    status, written = write_same_output(arguments[0], arguments[1:], on_terminal)
    if on_terminal and not written:
        raise SystemExit("%s wrote nothing on the terminal" % arguments[1])
    print("%s: %d bytes, exit status %d" % (arguments[0], len(written), status))


if __name__ == "__main__":
    main()
