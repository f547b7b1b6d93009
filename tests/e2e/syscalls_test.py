#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The system calls of a run, counted by strace -f from the exec to the exit.

Usage: syscalls_test.py --musl PROGRAM --musl-toolchain FILE --static PROGRAM
                        --deb PACKAGE --cxx COMPILER

  --musl            the standalone program, static on musl
  --musl-toolchain  the toolchain file that built it
  --static          a static glibc build of the program (this tree's own)
  --deb             the Debian package, whose program links glibc dynamically
  --cxx             the compiler that built the glibc programs

A run asks each output stream once whether it is a terminal, holds off
Ctrl+C, break and hang-up with one mask call and draws in one write, with
no heap. So for every tail of the table, in three settings (no terminal at
all; a tmux pane as all three descriptors; stdout to a file and only stderr
the pane):

- every program makes at most 3 calls more than a program of the same
  compiler and linking that only returns 0 (4 when only stderr is a
  terminal, whose stdout is asked first), exec and exit included: the C
  library's own start-up is not ours to count. The static references are
  linked as the programs are, static-pie with the same canaries
  (tests/e2e/alike), with the musl toolchain file and with the compiler
  given; the dynamic one is built with Debian's hardening flags and needs
  the same libraries as the package's program;
- the musl program never calls brk, mmap or munmap: no heap;
- the exit status is the value's low 8 bits, and a run writes once to the
  terminal it found, or not at all.

A failing case prints its trace. Exit status: 0 passed, 1 failed, 125
skipped.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from same_output import build_alike

# tail, exit status
TAILS = [
    (["/h", "ff"], 255),
    (["5"], 5),
    (["-5"], 251),
    (["/?"], 0),
    (["&HFFFFFFFF"], 255),
    ([], 0),
]


class Setting:
    def __init__(self, name, redirect, write_fd, extra_ioctl):
        self.name, self.redirect = name, redirect
        # The descriptor the run draws on, None when it finds no terminal;
        # whether it asks stdout in vain before stderr.
        self.write_fd, self.extra_ioctl = write_fd, extra_ioctl


SETTINGS = [
    Setting("no terminal", "</dev/null >out.txt 2>err.txt", None, 0),
    Setting("terminal", "", 1, 0),
    Setting("only stderr a terminal", "</dev/null >out.txt", 2, 1),
]

CALLS_OVER_REFERENCE = 3
HEAP_CALLS = {"brk", "mmap", "munmap"}
DEADLINE_SECONDS = 300
CALL = re.compile(r"^\d+\s+([a-z_0-9]+)\((\d*)")


class Trace:
    """One strace -f log: the calls in order, the exit status, the text."""

    def __init__(self, path):
        with open(path, encoding="utf-8", errors="replace") as f:
            self.text = f.read()
        self.calls, self.status = [], None
        for line in self.text.splitlines():
            match = CALL.match(line)
            if match:
                self.calls.append((match.group(1), match.group(2)))
            exited = re.search(r"\+\+\+ exited with (\d+) \+\+\+", line)
            if exited:
                self.status = int(exited.group(1))

    def named(self, names):
        return [call for call in self.calls if call[0] in names]


def reference_programs(work, cxx, musl_toolchain, package_program):
    """Programs that only return 0: linked as the standalone program (musl)
    and the tree's program (static glibc) are, and dynamic like the
    package's. Returns their paths and the failures of making them alike."""
    source = os.path.join(work, "return0.cc")
    with open(source, "w", encoding="utf-8") as f:
        f.write("int main() { return 0; }\n")
    musl, = build_alike(os.path.join(work, "alike-musl"), [source], toolchain=musl_toolchain)
    static, = build_alike(os.path.join(work, "alike-static"), [source], compiler=cxx)
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    flags = []
    for kind in ("CPPFLAGS", "CXXFLAGS", "LDFLAGS"):
        flags += shlex.split(subprocess.run(["dpkg-buildflags", "--get", kind], env=env, check=True,
                                            capture_output=True, text=True, timeout=60).stdout)
    needed = needed_libraries(package_program)
    # Each library the package's program needs, kept though nothing in the
    # reference uses it; the compiler's own defaults only where used.
    libraries = (["-Wl,--no-as-needed"] + ["-l:" + name for name in needed]
                 + ["-Wl,--as-needed"])
    dynamic = os.path.join(work, "return0-dynamic")
    subprocess.run([cxx] + flags + ["-o", dynamic, source] + libraries, check=True, timeout=300)
    failures = []
    if needed_libraries(dynamic) != needed:
        failures.append("the dynamic reference needs %s, the package's program %s"
                        % (needed_libraries(dynamic), needed))
    return musl, static, dynamic, failures


def needed_libraries(program):
    dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True,
                             text=True, timeout=60).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def run_all_in_pane(work, runs):
    """Runs every (name, command, setting) under strace in one tmux pane,
    in turn; each leaves NAME.trace and NAME.status in work."""
    script = ["cd " + shlex.quote(work)]
    for name, command, setting in runs:
        script.append("strace -f -o %s.trace %s %s; echo $? >%s.status" % (
            name, " ".join(shlex.quote(word) for word in command), setting.redirect, name))
    script += ["echo done >all.done", "exec sleep %d" % DEADLINE_SECONDS]
    with open(os.path.join(work, "runs.sh"), "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    done = os.path.join(work, "all.done")
    with harness.Tmux(prefix="vorka-syscalls-tmux-") as tmux:
        tmux.new_session("/bin/sh " + shlex.quote(os.path.join(work, "runs.sh")), 80, 24)
        tmux.wait_until(lambda: os.path.exists(done) and os.path.getsize(done) > 0,
                        DEADLINE_SECONDS, "the runs in the pane")


def check_run(trace, status, expected_status, setting, limit, no_heap):
    failures = []
    if len(trace.calls) > limit:
        failures.append("%d calls, at most %d" % (len(trace.calls), limit))
    if no_heap and trace.named(HEAP_CALLS):
        failures.append("heap calls: %s" % ", ".join(name for name, _ in trace.named(HEAP_CALLS)))
    if status != expected_status or trace.status != expected_status:
        failures.append("exit status %s (strace saw %s), expected %d"
                        % (status, trace.status, expected_status))
    writes = trace.named({"write", "writev"})
    expected_writes = [("write", str(setting.write_fd))] if setting.write_fd else []
    if writes != expected_writes:
        failures.append("writes %s, expected %s" % (writes, expected_writes))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--musl", "--musl-toolchain", "--static", "--deb", "--cxx"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    reason = harness.not_native_reason(options.musl)
    if reason:
        return harness.skip(reason)
    harness.exit_on_signals()
    with tempfile.TemporaryDirectory(prefix="vorka-syscalls-") as work:
        probe = subprocess.run(["strace", "-f", "-o", os.devnull, "true"], capture_output=True,
                               text=True, timeout=60, check=False)
        if probe.returncode != 0:
            return harness.skip("strace cannot trace here: " + probe.stderr.strip())
        package = os.path.join(work, "package")
        subprocess.run(["dpkg-deb", "-x", options.deb, package], check=True, timeout=120)
        package_program = os.path.join(package, "usr/bin/vorka")
        musl_reference, static_reference, dynamic_reference, failures = reference_programs(
            work, options.cxx, options.musl_toolchain, package_program)
        references = (musl_reference, static_reference, dynamic_reference)
        # name, program, the reference of its linking
        programs = [
            ("musl", os.path.abspath(options.musl), musl_reference),
            ("static glibc", os.path.abspath(options.static), static_reference),
            ("Debian package", package_program, dynamic_reference),
        ]
        runs, cases = [], []
        for s, setting in enumerate(SETTINGS):
            for r, reference in enumerate(references):
                runs.append(("ref-%d-%d" % (s, r), [reference], setting))
            for p, (title, program, reference) in enumerate(programs):
                for t, (tail, status) in enumerate(TAILS):
                    name = "run-%d-%d-%d" % (s, p, t)
                    runs.append((name, [program] + tail, setting))
                    cases.append((name, title, tail, status, setting, reference))
        run_all_in_pane(work, runs)

        def result(name):
            with open(os.path.join(work, name + ".status"), encoding="utf-8") as f:
                return Trace(os.path.join(work, name + ".trace")), int(f.read())

        report = harness.Cases()
        report.report("the dynamic reference needs the libraries of the package's program",
                      failures)
        for name, title, tail, status, setting, reference in cases:
            trace, exit_status = result(name)
            reference_trace, _ = result("ref-%d-%d" % (SETTINGS.index(setting),
                                                       references.index(reference)))
            limit = len(reference_trace.calls) + CALLS_OVER_REFERENCE + setting.extra_ioctl
            case_failures = check_run(trace, exit_status, status, setting, limit,
                                      no_heap=reference is musl_reference)
            if report.report("%s, %s: vorka %s: %d calls (at most %d)" % (
                    title, setting.name, " ".join(tail), len(trace.calls), limit), case_failures):
                print("     strace -f:\n       " + trace.text.rstrip().replace("\n", "\n       "))
        return report.exit_status()


if __name__ == "__main__":
    sys.exit(main())
