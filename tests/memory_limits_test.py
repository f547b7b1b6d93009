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

import fcntl
import os
import platform
import resource
import select
import struct
import subprocess
import sys
import termios
import time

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

# ELF e_machine of the processors that `platform.machine()` names.
ELF_MACHINES = {"x86_64": 62, "amd64": 62, "aarch64": 183, "arm64": 183, "i686": 3, "i386": 3,
                "riscv64": 243}


def native_or_reason(program):
    """None when the program is an ELF file for this machine's processor;
    otherwise why it cannot be run under a limit here."""
    try:
        with open(program, "rb") as f:
            header = f.read(20)
    except OSError as error:
        return "cannot read %s: %s" % (program, error.strerror)
    if header[:4] != b"\x7fELF" or len(header) < 20:
        return "%s is not an ELF program (a script or an emulator's wrapper?)" % program
    order = "little" if header[5] == 1 else "big"
    machine = int.from_bytes(header[18:20], order)
    host = platform.machine()
    if ELF_MACHINES.get(host) != machine:
        return "%s is not a program for this machine's processor (%s)" % (program, host)
    return None


def run_on_pty(program, arguments, limit_kib):
    """(exit status, bytes sent to the terminal); the status is negative for a
    signal, None when the run did not end in time."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))

    def in_child():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        if limit_kib is not None:
            limit = limit_kib * 1024
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    try:
        process = subprocess.Popen([program] + arguments, stdin=slave, stdout=slave, stderr=slave,
                                   start_new_session=True, preexec_fn=in_child)
    finally:
        os.close(slave)
    output = b""
    deadline = time.monotonic() + DEADLINE_SECONDS
    try:
        while True:
            if time.monotonic() > deadline:
                process.kill()
                process.wait()
                return None, output
            ready = select.select([master], [], [], 0.05)[0]
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the terminal's last holder has closed it
                    chunk = b""
                output += chunk
                if chunk:
                    continue
            if process.poll() is not None:
                # What the program wrote before its end, still in the terminal.
                while select.select([master], [], [], 0.05)[0]:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:
                        break
                    if not chunk:
                        break
                    output += chunk
                return process.returncode, output
    finally:
        os.close(master)


def describe(status):
    if status is None:
        return "no end within %d s" % DEADLINE_SECONDS
    if status < 0:
        return "killed by signal %d" % -status
    return "status %d" % status


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    reason = native_or_reason(program)
    if reason:
        print("SKIP: " + reason)
        return 125

    failures = []
    for name, arguments in CASES:
        status, output = run_on_pty(program, arguments, None)
        if status is None or status < 0 or not output:
            failures.append("%s: without a limit: %s, %d bytes sent" % (name, describe(status), len(output)))
            continue
        for limit in LIMITS_KIB:
            try:
                limited_status, limited_output = run_on_pty(program, arguments, limit)
            except OSError as error:
                failures.append("%s, %d KiB: the program could not be started: %s" %
                                (name, limit, error.strerror))
                continue
            if (limited_status, limited_output) == (status, output):
                continue
            if limited_status == FAILED_STARTUP_STATUS and not limited_output:
                continue
            failures.append("%s, %d KiB: %s and %d bytes sent; expected the run without a limit "
                            "(%s, %d bytes) or status %d and nothing sent" %
                            (name, limit, describe(limited_status), len(limited_output),
                             describe(status), len(output), FAILED_STARTUP_STATUS))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("memory limits: %d cases under %d limits (%s KiB): passed" %
          (len(CASES), len(LIMITS_KIB), ", ".join(map(str, LIMITS_KIB))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
