#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""vorka.wasm under Node's WASI against the Unix program, byte for byte.

Usage: wasm_test.py RUNNER MODULE NATIVE

  RUNNER  web/vorka-node.mjs, run by node with the module as VORKA_WASM
  MODULE  vorka.wasm
  NATIVE  the Unix program of the same sources

- The runner: for every tail of the table, on pseudo-terminals of several
  sizes and with no terminal at all, the runner under node sends the
  terminal the same bytes as the Unix program does, and ends with the same
  status; node itself says nothing on the terminal. So it does when only
  standard error is the terminal, standard output a file that gets
  nothing. Ctrl+C, Ctrl+\ and a hang-up (SIGINT, SIGQUIT, SIGHUP) sent
  while the run waits on a terminal that holds its output (Ctrl+S) do not
  end it, as they do not end the Unix program. Without its module the
  runner says why and ends with 255; without the memory for the module's
  instance (an address-space limit that node itself starts under) it ends
  with 255 and says nothing, as the program does. The same bytes mean the
  same screen, which the terminal checks prove for the Unix program.
- The module as any host runs it (tests/e2e/wasi_host.mjs): COLUMNS and
  LINES, both decimal, are a terminal of that size and nothing else is
  one; the tail handed whole as one argument, or as words, whatever the
  program's name; an ordinary run takes nothing from the heap; arguments
  that no memory holds end the run with 255 before any output.

Exit status: 0 passed, 1 failed, 125 skipped.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

HOST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wasi_host.mjs")
# A run takes a fraction of a second; node's start on a busy machine more.
DEADLINE_SECONDS = 120
LONG = 100 * 1024

TAILS = [
    [],
    ["/?"],
    ["/h", "ff"],
    ["5"],
    ["-5"],
    ["&HFFFFFFFF"],
    ["/b", "1010"],
    ["/o", "777"],
    ["/d", "-2147483648"],
    ["/d", "2147483648"],
    ["4294967296"],
    ["/h", "1FFFFFFFF"],
    ["99999999999999999999999999"],
    ["/b", "102"],
    ["/o", "8"],
    ["/h", "fg"],
    ["12x"],
    [""],
    ["", ""],
    [" "],
    ["/h", " ff "],
    ["/d", "0" * (LONG - 1) + "7"],
    ["/h"] * (LONG // 3),
    ['"5"'],
    ['/h "ff"'],
    ['a"b', '"'],
]

# Pseudo-terminals (columns, rows); None is no terminal.
SIZES = [(80, 25), (40, 10), (132, 50), (1, 25), None]


def title(tail):
    text = " ".join(repr(arg) for arg in tail) or "(no arguments)"
    return text if len(text) <= 60 else "%s... (a tail of %d bytes)" % (text[:40], len(" ".join(tail)))


def size_name(size):
    return "%dx%d" % size if size else "no terminal"


def run(command, size, env=None):
    """(status, bytes sent) of a run on a pseudo-terminal of `size`, or with
    its output to a pipe and no terminal; for no terminal also stderr."""
    if size is None:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, env=env,
                              timeout=DEADLINE_SECONDS, check=False)
        return done.returncode, done.stdout, done.stderr
    result = harness.run_on_pty(command, size[0], size[1], DEADLINE_SECONDS, env=env).ended()
    return result.status, result.output, b""


def compare_runner(runner, native, tail, size, env):
    failures = []
    expected_status, expected, _ = run([native] + tail, size)
    status, output, stderr = run(["node", runner] + tail, size, env)
    if size is None and expected:
        failures.append("the Unix program wrote %r without a terminal" % expected[:200])
    if status != expected_status:
        failures.append("status %s, the Unix program's %s" % (status, expected_status))
    if output != expected:
        failures.append("sent %r\n the Unix program %r" % (output[:600], expected[:600]))
    if stderr:
        failures.append("node wrote to stderr: %r" % stderr[:400])
    return failures


def run_on_stderr_terminal(command, size, env=None):
    """(status, bytes sent to the terminal, bytes written to standard
    output) of a run with only standard error (and input) on a
    pseudo-terminal of `size`, standard output a file."""
    with harness.Pty(*size) as pty, tempfile.TemporaryFile() as out:
        result = pty.run(command, DEADLINE_SECONDS, env=env, stdout=out).ended()
        out.seek(0)
        return result.status, result.output, out.read()


def stderr_terminal_case(runner, native, tail, size, env):
    expected_status, expected, expected_stdout = run_on_stderr_terminal([native] + tail, size)
    status, output, stdout = run_on_stderr_terminal(["node", runner] + tail, size, env)
    failures = []
    if expected_stdout:
        failures.append("the Unix program wrote %r to standard output" % expected_stdout[:200])
    if status != expected_status:
        failures.append("status %s, the Unix program's %s" % (status, expected_status))
    if output != expected:
        failures.append("sent %r\n the Unix program %r" % (output[:600], expected[:600]))
    if stdout:
        failures.append("wrote %r to standard output" % stdout[:200])
    return failures


# The console's control events as signals: Ctrl+C, Ctrl+\, a hang-up.
CONTROL_SIGNALS = (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP)
XOFF, XON = b"\x13", b"\x11"


def keeps_control_signals(pid):
    """Whether the process blocks, ignores or catches all three signals."""
    try:
        with open("/proc/%d/status" % pid, encoding="ascii") as f:
            masks = dict(line.split(":\t", 1) for line in f.read().splitlines() if ":\t" in line)
    except OSError:
        return False
    kept = int(masks["SigBlk"], 16) | int(masks["SigIgn"], 16) | int(masks["SigCgt"], 16)
    return all(kept & (1 << (number - 1)) for number in CONTROL_SIGNALS)


def signalled_run(command, env=None):
    """(status, bytes sent) of a run on an 80x25 terminal whose output is
    held (Ctrl+S typed first), so that the run cannot end: once it keeps
    the three signals they are sent, then Ctrl+Q lets the output go."""
    with harness.Pty(80, 25) as pty:
        pty.type(XOFF)
        process = pty.spawn(command, env=env)
        try:
            deadline = harness.Deadline(DEADLINE_SECONDS)
            while not keeps_control_signals(process.pid) and process.poll() is None:
                if deadline.passed():
                    raise RuntimeError("the run never kept SIGINT, SIGQUIT and SIGHUP")
                time.sleep(0.01)
            for number in CONTROL_SIGNALS:
                os.kill(process.pid, number)
            pty.type(XON)
            output, (ended,) = pty.read_until_exit([process], DEADLINE_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
        return (process.returncode if ended else None), output


def control_signals_case(runner, native, env):
    expected_status, expected, _ = run([native, "/h", "ff"], (80, 25))
    failures = []
    for name, command, command_env in (("the Unix program", [native, "/h", "ff"], None),
                                       ("the runner", ["node", runner, "/h", "ff"], env)):
        status, output = signalled_run(command, command_env)
        if status != expected_status:
            failures.append("%s ended with %s, not %s" % (name, status, expected_status))
        if output != expected:
            failures.append("%s sent %r\n not %r" % (name, output[:600], expected[:600]))
    return failures


def address_space_without_module_memory(env):
    """An address-space limit (bytes) under which node starts and runs a
    script but cannot make a WebAssembly memory, or None."""
    for gib in (2, 3, 4, 6, 8):
        limit = ["prlimit", "--as=%d" % (gib << 30), "--"]
        started = subprocess.run(limit + ["node", "-e", "0"], env=env, capture_output=True,
                                 timeout=DEADLINE_SECONDS, check=False)
        memory = subprocess.run(limit + ["node", "-e", "new WebAssembly.Memory({initial: 1})"],
                                env=env, capture_output=True, timeout=DEADLINE_SECONDS,
                                check=False)
        if started.returncode == 0 and b"RangeError" in memory.stderr:
            return gib << 30
    return None


def no_memory_runner_case(runner, env):
    """Without memory for the module the runner ends as the program does
    when it cannot start: 255, before any output."""
    limit = address_space_without_module_memory(env)
    if limit is None:
        return ["no address-space limit lets node start but not make a WebAssembly memory"]
    failures = []
    for size in ((80, 25), None):
        status, output, stderr = run(["prlimit", "--as=%d" % limit, "--", "node", runner, "5"],
                                     size, env)
        if status != 255:
            failures.append("%s: status %s, not 255" % (size_name(size), status))
        if output or stderr:
            failures.append("%s: wrote %r %r" % (size_name(size), output[:300], stderr[:300]))
    return failures


def missing_module_case(runner, env):
    """The runner without its module says so and ends as a failed start-up."""
    missing = dict(env, VORKA_WASM=os.path.join(os.path.dirname(env["VORKA_WASM"]), "missing.wasm"))
    status, output, stderr = run(["node", runner, "5"], None, missing)
    failures = []
    if status != 255:
        failures.append("status %s, not 255" % status)
    if output:
        failures.append("wrote %r to stdout" % output[:200])
    if b"missing.wasm" not in stderr:
        failures.append("no word of the missing module on stderr: %r" % stderr[:400])
    return failures


def on_host(module, args, env, huge_args=False):
    """The module under the bare host, output to a pipe: (status, bytes,
    whether its memory grew)."""
    options = json.dumps({"args": args, "env": env, "hugeArgs": huge_args})
    done = subprocess.run(["node", "--no-warnings", "--experimental-wasi-unstable-preview1", HOST,
                           module, options], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=DEADLINE_SECONDS, check=False)
    lines = done.stderr.decode("utf-8", "replace").strip().split("\n")
    try:
        report = json.loads(lines[-1])
    except ValueError:
        raise RuntimeError("the host ended with %d: %s" % (done.returncode, done.stderr[-600:]))
    return report["status"], done.stdout, report["grew"]


def unix_as_written(native, tail, size):
    """The Unix program's bytes as written, without the terminal's line-end
    translation, as a host's pipe gets them."""
    if size is None:
        return run([native] + tail, None)[:2]
    with harness.Pty(*size) as pty:
        pty.pass_output_as_written()
        result = pty.run([native] + tail, DEADLINE_SECONDS).ended()
    return result.status, result.output


# What a host gives, the tail as the Unix program gets it, the terminal that
# it means, and whether the run may take from the heap.
HOST_CASES = [
    ("tail handed whole", ["vorka", "/h ff"], {"COLUMNS": "80", "LINES": "25"}, ["/h", "ff"],
     (80, 25), False),
    ("tail as words", ["vorka", "/b", "1010"], {"COLUMNS": "40", "LINES": "10"}, ["/b", "1010"],
     (40, 10), False),
    ("the module's path as its name", ["/some where/vorka.wasm", "-5"],
     {"COLUMNS": "132", "LINES": "50"}, ["-5"], (132, 50), False),
    ("no name at all", [], {"COLUMNS": "80", "LINES": "25"}, [], (80, 25), False),
    ("one column", ["vorka", "/?"], {"COLUMNS": "1", "LINES": "25"}, ["/?"], (1, 25), False),
    ("more of the environment", ["vorka", "5"],
     {"HOME": "/", "COLUMNS": "80", "TERM": "xterm", "LINES": "25", "X": "COLUMNS=1"}, ["5"],
     (80, 25), False),
    ("a size of more digits than any terminal", ["vorka", "/?"],
     {"COLUMNS": "9" * 30, "LINES": "25"}, ["/?"], (65535, 25), False),
    ("a size of 0, which a terminal leaves to the program", ["vorka", "/h", "ff"],
     {"COLUMNS": "0", "LINES": "0"}, ["/h", "ff"], (0, 0), False),
    ("names that only begin or end alike", ["vorka", "5"],
     {"COLUMNS": "40", "LINES": "10", "COLUMNSX": "9", "LINES_": "9", "XCOLUMNS": "9"}, ["5"],
     (40, 10), False),
    ("COLUMNS alone", ["vorka", "5"], {"COLUMNS": "80"}, ["5"], None, False),
    ("LINES alone", ["vorka", "5"], {"LINES": "25"}, ["5"], None, False),
    ("no decimal size", ["vorka", "5"], {"COLUMNS": "80x", "LINES": "25"}, ["5"], None, False),
    ("an empty size", ["vorka", "5"], {"COLUMNS": "", "LINES": "25"}, ["5"], None, False),
    ("no environment", ["vorka", "/h", "ff"], {}, ["/h", "ff"], None, False),
    ("a tail of 100 KB from the heap", ["vorka", "/d " + "0" * LONG + "7"],
     {"COLUMNS": "80", "LINES": "25"}, ["/d", "0" * LONG + "7"], (80, 25), True),
]


def host_case(module, native, args, env, tail, size, heap_allowed):
    failures = []
    status, output, grew = on_host(module, args, env)
    expected_status, expected = unix_as_written(native, tail, size)
    if status != expected_status:
        failures.append("status %s, the Unix program's %s" % (status, expected_status))
    if output != expected:
        failures.append("wrote %r\n the Unix program %r" % (output[:600], expected[:600]))
    if grew and not heap_allowed:
        failures.append("the module's memory grew: the run took from the heap")
    return failures


def no_memory_case(module):
    status, output, _ = on_host(module, ["vorka", "5"], {"COLUMNS": "80", "LINES": "25"},
                                huge_args=True)
    failures = []
    if status != 255:
        failures.append("status %s, not 255" % status)
    if output:
        failures.append("wrote %r before it ended" % output[:200])
    return failures


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    runner, module, native = (os.path.abspath(path) for path in sys.argv[1:])
    if shutil.which("node") is None:
        return harness.skip("node is not installed (Debian package nodejs)")
    for path in (runner, module, native):
        if not os.path.exists(path):
            print("FAIL: %s is missing" % path)
            return 1
    env = dict(os.environ, VORKA_WASM=module)
    env.pop("COLUMNS", None)
    env.pop("LINES", None)
    cases = harness.Cases()
    for size in SIZES:
        for tail in TAILS:
            cases.run("runner, %s: %s" % (size_name(size), title(tail)), compare_runner, runner,
                      native, tail, size, env)
    for size in ((80, 25), (40, 10)):
        for tail in (["/h", "ff"], ["-5"], ["/?"], ["/h"]):
            cases.run("runner, only standard error a terminal, %s: %s" % (size_name(size), title(tail)),
                      stderr_terminal_case, runner, native, tail, size, env)
    cases.run("runner: Ctrl+C, Ctrl+\\ and hang-up do not end the run", control_signals_case,
              runner, native, env)
    cases.run("runner without its module: 255 and why", missing_module_case, runner, env)
    cases.run("runner without memory for the module: 255 before any output",
              no_memory_runner_case, runner, env)
    for name, args, host_env, tail, size, heap_allowed in HOST_CASES:
        cases.run("host, %s (%s)" % (name, size_name(size)), host_case, module, native, args,
                  host_env, tail, size, heap_allowed)
    cases.run("host, arguments that no memory holds: 255 before any output", no_memory_case,
              module)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
