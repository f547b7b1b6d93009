#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Writes a C program that does what a run of PROGRAM does to its terminal
and no more: the same bytes in one write to stdout, the same exit status;
and builds such programs as the program is built.

Usage: same_output.py [--terminal] OUTPUT.c PROGRAM [ARGS...]
       same_output.py --build FOLDER [--toolchain FILE] SOURCE.c...

With --terminal the run is recorded on an 80x24 pseudo-terminal that passes
the bytes on as written (no line-end translation); without it, on no
terminal, where the program writes nothing, and the C program only returns
the status. --build links each source into FOLDER/STEM the way the program
is linked, static, position-independent, with the same canaries and the
same toolchain file (tests/e2e/alike): built so, it is what the standalone
program is measured against, its page faults
(tests/e2e/page_faults_test.py), its system calls
(tests/e2e/syscalls_test.py) and its time (tools/bench.sh).
"""

import os
import subprocess
import sys

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

COLUMNS, ROWS = 80, 24
DEADLINE_SECONDS = 20


def run(command, on_terminal, env=None):
    """(exit status, bytes written to the terminal)."""
    if on_terminal:
        with harness.Pty(COLUMNS, ROWS) as pty:
            pty.pass_output_as_written()
            done = pty.run(command, DEADLINE_SECONDS, env=env).ended()
        return done.status, done.output
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60, check=False, env=env)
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


def build_alike(folder, sources, toolchain=None, compiler=None):
    """Links each C source into FOLDER/STEM as the program is linked, with
    the toolchain file (or the compiler) given; returns the programs' paths."""
    here = os.path.dirname(os.path.abspath(__file__))
    configure = ["cmake", "-S", os.path.join(here, "alike"), "-B", folder, "-G", "Ninja",
                 "-DVORKA_ALIKE_SOURCES=" + ";".join(os.path.abspath(s) for s in sources)]
    if toolchain:
        configure.append("-DCMAKE_TOOLCHAIN_FILE=" + os.path.abspath(toolchain))
    if compiler:
        configure.append("-DCMAKE_CXX_COMPILER=" + compiler)
    for command in (configure, ["cmake", "--build", folder]):
        done = subprocess.run(command, capture_output=True, text=True, timeout=600, check=False)
        if done.returncode != 0:
            raise RuntimeError("%s failed:\n%s%s" % (" ".join(command), done.stdout, done.stderr))
    return [os.path.join(folder, os.path.splitext(os.path.basename(s))[0]) for s in sources]


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--build"] and len(arguments) >= 3:
        folder, toolchain, sources = arguments[1], None, arguments[2:]
        if sources[0] == "--toolchain" and len(sources) >= 3:
            toolchain, sources = sources[1], sources[2:]
        for program in build_alike(folder, sources, toolchain):
            print(program)
        return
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
