#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The page faults of a run of the standalone program, against a static musl
program that writes the same bytes once.

Usage: page_faults_test.py path/to/vorka

The standalone program is laid out to touch as few pages as a program that
only writes its bytes: code, read-only data and headers in one segment, no
heap. For each tail of the table, without a terminal and on an 80x24
pseudo-terminal, the program runs once to record what it writes; a C
program that writes exactly those bytes in one call (nothing without a
terminal) and ends with the same status (tests/e2e/same_output.py) is built with
`musl-gcc -O2 -static -s`. The two then run in turns, ROUNDS times each,
under the same arguments and through names of the same length, each
started by tests/e2e/fault_count.c, which reads the faults of the exec'd child
from wait4.

The runs' addresses are not randomised where the system allows it, so
that the strings at the top of the stack lie alike in every run; where it
does not (a container's system call filter), a run faults once more when
they cross a page boundary. A page evicted from the page cache costs more
faults too. So the check compares the fewest faults of each: the
program's must not exceed the reference's. A program whose code and
read-only data lie in separate segments again faults twice more without a
terminal, and fails.

Exit status: 0 passed, 1 failed, 125 skipped (not a program for this
machine).
"""

import os
import statistics
import subprocess
import sys
import tempfile

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from same_output import run, write_same_output

HERE = os.path.dirname(os.path.abspath(__file__))
TAILS = [["/h", "ff"], ["-5"], ["/?"]]
ROUNDS = 25


def faults(counter, program, tail, on_terminal, result_file):
    status, _ = run([counter, result_file, program] + tail, on_terminal)
    if status != 0:
        raise RuntimeError("fault_count ended with status %d" % status)
    with open(result_file, encoding="ascii") as f:
        count, program_status, fixed = (int(field) for field in f.read().split())
    return count, program_status, fixed == 1


def check_case(work, counter, vorka, tail, on_terminal):
    """The failures of one case and its summary line."""
    source = os.path.join(work, "plain.c")
    status, written = write_same_output(source, [vorka] + tail, on_terminal)
    if on_terminal and not written:
        return ["nothing drawn on the terminal"], ""
    # Same-length names in one folder: the two runs' stacks hold strings of
    # the same length.
    subject, plain = os.path.join(work, "vorka"), os.path.join(work, "plain")
    for name in (subject, plain):
        if os.path.lexists(name):
            os.unlink(name)
    os.symlink(vorka, subject)
    subprocess.run(["musl-gcc", "-O2", "-static", "-s", "-o", plain, source], check=True,
                   timeout=120)
    counts = {subject: [], plain: []}
    failures, all_fixed = [], True
    result_file = os.path.join(work, "faults")
    for round_number in range(ROUNDS):
        order = (subject, plain) if round_number % 2 == 0 else (plain, subject)
        for program in order:
            count, program_status, fixed = faults(counter, program, tail, on_terminal,
                                                  result_file)
            counts[program].append(count)
            all_fixed &= fixed
            if program_status != status:
                failures.append("%s ended with %d, not %d" % (os.path.basename(program),
                                                             program_status, status))
    fewest, fewest_plain = min(counts[subject]), min(counts[plain])
    summary = ("fewest %d, median %g; a program writing the same %d bytes: fewest %d, median %g"
               " (%d runs each, addresses %s)"
               % (fewest, statistics.median(counts[subject]), len(written), fewest_plain,
                  statistics.median(counts[plain]), ROUNDS,
                  "fixed" if all_fixed else "randomised"))
    if fewest > fewest_plain:
        failures.append("more faults than the program that writes the same bytes: %s\n"
                        "vorka:      %s\nreference:  %s" % (summary, counts[subject], counts[plain]))
    return failures, summary


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    vorka = os.path.abspath(sys.argv[1])
    reason = harness.not_native_reason(vorka)
    if reason:
        return harness.skip(reason)
    harness.exit_on_signals()
    cases = harness.Cases()
    with tempfile.TemporaryDirectory(prefix="vorka-faults-") as work:
        counter = os.path.join(work, "fault_count")
        subprocess.run(["cc", "-O2", "-o", counter, os.path.join(HERE, "fault_count.c")],
                       check=True, timeout=120)
        for on_terminal in (False, True):
            for tail in TAILS:
                try:
                    failures, summary = check_case(work, counter, vorka, tail, on_terminal)
                except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                    failures, summary = ["%s: %s" % (type(error).__name__, error)], ""
                title = "%s: vorka %s: %s" % ("terminal" if on_terminal else "no terminal",
                                             " ".join(tail), summary)
                cases.report(title, failures)
        if cases.failed:
            segments = subprocess.run(["readelf", "-lW", vorka], capture_output=True, text=True,
                                      timeout=60, check=False).stdout
            print("The program's segments (readelf -lW):\n" + segments)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
