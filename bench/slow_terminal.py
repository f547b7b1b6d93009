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
command's program).
"""

import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import termios
import threading
import time

ROUND_TRIP_SECONDS = 0.3
ROWS, COLUMNS = 24, 80
# Device status and attribute queries: what a terminal answers.
QUERY = re.compile(rb"\x1b\[[0-9;?>=]*[nc]")


def relay(master, stop):
    """Reads what the programs send; answers each query after the round trip
    with a cursor report, as a far terminal would."""
    pending = []
    while not stop.is_set():
        if select.select([master], [], [], 0.01)[0]:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            for _ in QUERY.finditer(data):
                pending.append(time.monotonic() + ROUND_TRIP_SECONDS)
        now = time.monotonic()
        while pending and pending[0] <= now:
            pending.pop(0)
            os.write(master, b"\x1b[24;1R")


def main():
    if len(sys.argv) < 5 or "--" not in sys.argv:
        raise SystemExit(__doc__)
    runs, output = int(sys.argv[1]), sys.argv[2]
    split = sys.argv.index("--")
    commands = [sys.argv[3:split], sys.argv[split + 1:]]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    stop = threading.Event()
    reader = threading.Thread(target=relay, args=(master, stop), daemon=True)
    reader.start()
    lines = []
    try:
        for _ in range(runs):
            for command in commands:
                start = time.perf_counter()
                subprocess.run(command, stdin=slave, stdout=slave, stderr=slave,
                               start_new_session=True, timeout=10,
                               preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
                lines.append("%s %.6f" % (os.path.basename(command[0]),
                                          time.perf_counter() - start))
    finally:
        stop.set()
        reader.join()
        os.close(master)
        os.close(slave)
    with open(output, "a", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
