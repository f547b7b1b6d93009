#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The page faults of a run of the standalone program, against a static musl
program that writes the same bytes once, linked the same way.

Usage: page_faults_test.py path/to/vorka TOOLCHAIN_FILE

The standalone program is laid out to touch as few pages as a program that
only writes its bytes: code, read-only data and headers in one segment, no
heap, no pointer in its data that its start-up must relocate. For each tail
of the table, without a terminal and on an 80x24 pseudo-terminal, the
program runs once to record what it writes; a C program that writes exactly
those bytes in one call (nothing without a terminal) and ends with the same
status (tests/e2e/same_output.py) is built with the toolchain file that
built the program, static-pie with the same canaries
(tests/e2e/alike). The two then run in turns, ROUNDS times each, under the
same arguments and through names of the same length, each started by
tests/e2e/fault_count.c, which reads the faults of the exec'd child from
wait4.

The runs' addresses are not randomised where the system allows it, so
that the strings at the top of the stack lie alike in both programs' runs
of a round; where it does not (a container's system call filter), a run
faults once more when they cross a page boundary. The program's frames
take more of the stack than the reference's (a row of console cells, a
kilobyte): where the stack starts low in its page they reach into the page
below, a fault that says nothing of the program's layout. So both run with
an environment of one variable, whose length steps through a page from
round to round, alike for both programs: the stack starts high in its top
page in the first rounds and lower in later ones, as randomised addresses
would place it. A page evicted from the page cache
costs more faults too. So the check compares the fewest faults of each:
the program's must not exceed the reference's. A program whose code and
read-only data lie in separate segments faults twice more, one whose
writable data spans two pages once more, and fails.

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
from same_output import build_alike, run, write_same_output

HERE = os.path.dirname(os.path.abspath(__file__))
TAILS = [["/h", "ff"], ["-5"], ["/?"]]
ROUNDS = 25
PAGE_BYTES = 4096


def faults(counter, program, tail, on_terminal, result_file, env):
    status, _ = run([counter, result_file, program] + tail, on_terminal, env)
    if status != 0:
        raise RuntimeError("fault_count ended with status %d" % status)
    with open(result_file, encoding="ascii") as f:
        count, program_status, fixed = (int(field) for field in f.read().split())
    return count, program_status, fixed == 1


def record_case(work, index, vorka, tail, on_terminal):
    """The source of the program that does what this case's run does, its
    exit status and its bytes."""
    source = os.path.join(work, "plain%d.c" % index)
    status, written = write_same_output(source, [vorka] + tail, on_terminal)
    return source, status, written


def check_case(work, counter, vorka, plain_built, tail, on_terminal, status, written):
    """The failures of one case and its summary line."""
    if on_terminal and not written:
        return ["nothing drawn on the terminal"], ""
    # Same-length names in one folder: the two runs' stacks hold strings of
    # the same length.
    subject, plain = os.path.join(work, "vorka"), os.path.join(work, "plain")
    for name in (subject, plain):
        if os.path.lexists(name):
            os.unlink(name)
    os.symlink(vorka, subject)
    os.symlink(plain_built, plain)
    counts = {subject: [], plain: []}
    failures, all_fixed = [], True
    result_file = os.path.join(work, "faults")
    for round_number in range(ROUNDS):
        order = (subject, plain) if round_number % 2 == 0 else (plain, subject)
        env = {"VORKA_STACK_PLACE": "x" * (round_number * PAGE_BYTES // ROUNDS)}
        for program in order:
            count, program_status, fixed = faults(counter, program, tail, on_terminal,
                                                  result_file, env)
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
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    vorka, toolchain = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    reason = harness.not_native_reason(vorka)
    if reason:
        return harness.skip(reason)
    harness.exit_on_signals()
    cases = harness.Cases()
    with tempfile.TemporaryDirectory(prefix="vorka-faults-") as work:
        counter = os.path.join(work, "fault_count")
        subprocess.run(["cc", "-O2", "-o", counter, os.path.join(HERE, "fault_count.c")],
                       check=True, timeout=120)
        settings = [(on_terminal, tail) for on_terminal in (False, True) for tail in TAILS]
        recorded = [record_case(work, i, vorka, tail, on_terminal)
                    for i, (on_terminal, tail) in enumerate(settings)]
        built = build_alike(os.path.join(work, "alike"), [source for source, _, _ in recorded],
                            toolchain)
        for (on_terminal, tail), (_, status, written), plain in zip(settings, recorded, built):
            try:
                failures, summary = check_case(work, counter, vorka, plain, tail, on_terminal,
                                               status, written)
            except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                failures, summary = ["%s: %s" % (type(error).__name__, error)], ""
            title = "%s: vorka %s: %s" % ("terminal" if on_terminal else "no terminal",
                                         " ".join(tail), summary)
            cases.report(title, failures)
        if cases.failed:
            for program in (vorka, built[0]):
                segments = subprocess.run(["readelf", "-lW", program], capture_output=True,
                                          text=True, timeout=60, check=False).stdout
                print("The segments of %s (readelf -lW):\n%s" % (program, segments))
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
