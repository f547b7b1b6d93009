#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The program's output in real terminal emulators, headless.

Usage: emulators_test.py path/to/vorka path/to/node_modules

Three tables of cases:

- shell buffer: Emacs's M-x shell in batch mode runs the program on its
  pseudo-terminal, set to a known width. Every line comes out whole, as one
  line of the buffer however many rows it takes, with a blank line behind a
  line that fills its rows exactly; the program's characters have the face
  of its colours, and what the shell prints afterwards has none.
- xterm.js: the headless emulator (npm @xterm/headless) is fed the bytes that
  the program writes on a pseudo-terminal of the same size, between what a
  shell prints before and after. Its rows, their wrapped flags, the cursor
  and the colours are compared with the model of tests/e2e/terminal_test.py.
- writes: under strace, a run reaches the terminal in one write.
"""

import base64
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_test as model
import terminal_harness as harness
from expected_texts import banner, report

# Each run ends within a second on a quiet machine; the limit leaves room
# for one whose every processor is busy (xterm.js under node took over 20 s
# there).
DEADLINE_SECONDS = 120
HERE = os.path.dirname(os.path.abspath(__file__))

REPORT_5 = report("101", "5", " 5", "5", " 1")
REPORT_MINUS_1 = report("1" * 32, "37777777777", "-1", "FFFFFFFF", " 2")


def run_on_pty(command, columns, rows):
    """All that command wrote on a pseudo-terminal of the size."""
    return harness.run_on_pty(command, columns, rows, DEADLINE_SECONDS).ended().output


# ------------------------------------------------------------------ Emacs shell buffer

# (columns, arguments, lines). Each width makes one of the lines fill its
# row exactly, or more than one row.
SHELL_BUFFER_CASES = [
    (80, ["5"], REPORT_5),
    (63, ["/h", "ff"], model.REPORT_FF),  # the attribution line
    (47, ["-1"], REPORT_MINUS_1),  # the binary line
    (40, ["/?"], model.HELP_SCREEN),  # the first banner line
    (20, ["5"], REPORT_5),
    (23, ["/h", "ff"], model.REPORT_FF),
    (1, ["7"], model.REPORT_7),
]


def expected_buffer_lines(lines, columns):
    expected = []
    for line in lines:
        expected.append(line)
        if line and len(line) % columns == 0:
            expected.append("")
    return expected + ["AFTER"]


def run_shell_buffer_case(vorka, columns, args, lines):
    with tempfile.TemporaryDirectory(prefix="vorka-emacs-") as work:
        out = os.path.join(work, "buffer.json")
        command = "stty cols %d rows 10; printf '\\102EGIN\\n'; %s; printf '\\101FTER\\n'" % (
            columns, " ".join(shlex.quote(word) for word in [vorka] + args))
        env = dict(os.environ, VORKA_SHELL_COMMAND=command, VORKA_BUFFER_JSON=out,
                   HOME=work, LC_ALL="C.UTF-8")
        subprocess.run(["emacs", "--batch", "-Q", "-l", os.path.join(HERE, "emulators",
                                                                      "shell_buffer.el")],
                       env=env, check=True, capture_output=True, timeout=DEADLINE_SECONDS + 10,
                       cwd=work)
        if not os.path.exists(out):
            return ["Emacs wrote no result"]
        with open(out, encoding="utf-8") as f:
            shown = json.load(f)
    failures = []
    expected = expected_buffer_lines(lines, columns)
    if shown["lines"] != expected:
        failures.append("buffer lines:\n  expected %r\n  got      %r" % (expected, shown["lines"]))
        return failures
    for number, (line, faces) in enumerate(zip(shown["lines"], shown["faces"])):
        wanted = "nil" if line == "AFTER" else shown["program_face"]
        for ch, face in zip(line, faces):
            if face != wanted:
                failures.append("line %d: %r has face %s, expected %s" % (number, ch, face, wanted))
                break
    return failures


# ------------------------------------------------------------------ xterm.js

# (columns, rows, what the shell printed before, arguments, lines)
XTERM_CASES = [
    (80, 24, "", ["/h", "ff"], model.REPORT_FF),
    (80, 24, "\n" * 23, ["5"], REPORT_5),
    (20, 6, "\n" * 5, ["5"], REPORT_5),
    (20, 12, "\n" * 3 + "abc", ["5"], REPORT_5),
    (20, 6, "\n" * 5 + "abc", ["5"], REPORT_5),
    (40, 6, "\n" * 5, ["/h", "ff"], model.REPORT_FF),
    (16, 20, "\n" * 19, ["-5"], model.REPORT_MINUS_5),
    (30, 5, "\n" * 2, ["/?"], model.HELP_SCREEN),
    (2, 3, "", ["7"], model.REPORT_7),  # xterm.js has no narrower screen
    (300, 6, "\n" * 5, ["/?"], model.HELP_SCREEN),
]
PROGRAM_COLOURS = "7/0"
OWN_COLOURS = "default/default"


def run_xterm_case(vorka, node_modules, columns, rows, before, args, lines):
    output = run_on_pty([vorka] + args, columns, rows)
    after = "AFTER" if columns > len("AFTER") else ""
    chunks = [before.replace("\n", "\r\n").encode(), output, after.encode()]
    job = {"columns": columns, "rows": rows,
           "chunks": [base64.b64encode(chunk).decode() for chunk in chunks]}
    replay = subprocess.run(["node", os.path.join(HERE, "emulators", "xterm_replay.js")],
                            input=json.dumps(job), capture_output=True, text=True, check=True,
                            timeout=DEADLINE_SECONDS, env=dict(os.environ, NODE_PATH=node_modules))
    shown = json.loads(replay.stdout)
    screen = model.Screen(columns, rows)
    screen.shell_output(before)
    for line in lines:
        screen.print_line(line)
    screen.shell_output(after, model.AFTER)
    failures = []
    # The emulator keeps no rows below its screen; the model none above.
    expected_rows = [model.row_text(row) for row in screen.all_rows()]
    shown_rows = [row["text"].rstrip(" ") for row in shown["rows"]]
    if shown_rows != expected_rows:
        failures.append("rows:\n  expected %r\n  got      %r" % (expected_rows, shown_rows))
        return failures
    expected_wrapped = screen.history_continued + screen.continued
    shown_wrapped = [row["wrapped"] for row in shown["rows"]]
    if shown_wrapped != expected_wrapped:
        failures.append("wrapped rows: expected %r, got %r" % (
            [i for i, w in enumerate(expected_wrapped) if w],
            [i for i, w in enumerate(shown_wrapped) if w]))
    if tuple(shown["cursor"]) != (screen.x, screen.y):
        failures.append("cursor: expected %r, got %r" % ((screen.x, screen.y),
                                                          tuple(shown["cursor"])))
    wanted = {model.PROGRAM: PROGRAM_COLOURS, model.SHELL: OWN_COLOURS, model.AFTER: OWN_COLOURS}
    for number, (row, shown_row) in enumerate(zip(screen.all_rows(), shown["rows"])):
        for x, ((ch, owner), colours) in enumerate(zip(row, shown_row["colours"])):
            if ch != " " and colours != wanted[owner]:
                failures.append("row %d column %d: %r in %s, expected %s"
                                % (number, x, ch, colours, wanted[owner]))
                return failures
    return failures


# ------------------------------------------------------------------ writes

WRITE_CASES = [["/h", "ff"], ["/?"]]


def run_write_case(vorka, args):
    with tempfile.TemporaryDirectory(prefix="vorka-strace-") as work:
        trace = os.path.join(work, "trace")
        output = run_on_pty(["strace", "-o", trace, "-e", "trace=write", vorka] + args, 80, 24)
        with open(trace, encoding="utf-8", errors="replace") as f:
            writes = [line for line in f if re.match(r"write\(", line)]
    failures = []
    if len(writes) != 1:
        failures.append("%d writes, expected 1:\n%s" % (len(writes), "".join(writes)))
    if banner()[0].encode() not in output:
        failures.append("nothing drawn")
    return failures


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    vorka = os.path.abspath(sys.argv[1])
    node_modules = os.path.abspath(sys.argv[2])
    harness.exit_on_signals()
    cases = harness.Cases()
    for columns, args, lines in SHELL_BUFFER_CASES:
        cases.run("Emacs shell buffer, %d columns: vorka %s" % (columns, " ".join(args)),
                  run_shell_buffer_case, vorka, columns, args, lines)
    for columns, rows, before, args, lines in XTERM_CASES:
        cases.run("xterm.js %dx%d after %r: vorka %s" % (columns, rows, before[-6:], " ".join(args)),
                  run_xterm_case, vorka, node_modules, columns, rows, before, args, lines)
    for args in WRITE_CASES:
        cases.run("strace, 80 columns: vorka %s is one write" % " ".join(args),
                  run_write_case, vorka, args)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
