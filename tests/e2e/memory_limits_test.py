#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The program under a limit on its address space (`ulimit -v`).

Usage: memory_limits_test.py path/to/vorka

Every case of the table runs first without a limit, then under each limit of
the table, on a pseudo-terminal of its own (so that a normal run draws its
lines). Under a limit the program must either run as without one (the same
bytes sent to the terminal, the same exit status) or end with status 255
having sent nothing: a start-up that cannot get its memory. A signal, any
other status or a part of the output fails.

The program runs natively only: qemu-user reserves the emulated program's
address space up front, so a limit cannot be staged under an emulator. For a
program of another processor, or a script, the test is skipped (status 125).
Exit status: 0 passed, 1 failed, 125 skipped.
"""

import os
import resource
import sys

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

# Limits in KiB, as `ulimit -v` takes them.
LIMITS_KIB = [200, 250, 300, 400, 600, 850, 1000, 2000, 8000]

# name, arguments. Each draws something on a terminal, so that a failed
# start-up (nothing sent) differs from a normal run.
CASES = [
    ("a report", ["/h", "ff"]),
    ("a negative value", ["-5"]),
    ("the usage text", ["/?"]),
    ("no argument", []),
    ("a long command line", ["/b"] * 4000 + ["101"]),
]

DEADLINE_SECONDS = 30
ROWS, COLUMNS = 24, 80
FAILED_STARTUP_STATUS = 255


def run_on_pty(program, arguments, limit_kib):
    """(exit status, bytes sent to the terminal); the status is negative for a
    signal, None when the run did not end in time."""

    def limit_address_space():
        limit = limit_kib * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    run = harness.run_on_pty([program] + arguments, COLUMNS, ROWS, DEADLINE_SECONDS,
                             preexec=limit_address_space if limit_kib is not None else None)
    return run.status, run.output


def describe(status):
    if status is None:
        return "no end within %d s" % DEADLINE_SECONDS
    if status < 0:
        return "killed by signal %d" % -status
    return "status %d" % status


def check_case(program, arguments):
    """The failures of one case: without a limit, then under each."""
    status, output = run_on_pty(program, arguments, None)
    if status is None or status < 0 or not output:
        return ["without a limit: %s, %d bytes sent" % (describe(status), len(output))]
    failures = []
    for limit in LIMITS_KIB:
        try:
            limited_status, limited_output = run_on_pty(program, arguments, limit)
        except OSError as error:
            failures.append("%d KiB: the program could not be started: %s" % (limit, error.strerror))
            continue
        if (limited_status, limited_output) == (status, output):
            continue
        if limited_status == FAILED_STARTUP_STATUS and not limited_output:
            continue
        failures.append("%d KiB: %s and %d bytes sent; expected the run without a limit "
                        "(%s, %d bytes) or status %d and nothing sent" %
                        (limit, describe(limited_status), len(limited_output),
                         describe(status), len(output), FAILED_STARTUP_STATUS))
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    reason = harness.not_native_reason(program)
    if reason:
        return harness.skip(reason)
    cases = harness.Cases()
    for name, arguments in CASES:
        cases.run("%s, without a limit and under %s KiB" % (name, ", ".join(map(str, LIMITS_KIB))),
                  check_case, program, arguments)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
