#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""End-to-end tests of the real program in real terminals.

Usage: terminal_test.py path/to/vorka

Two groups of cases, each a table driven by one function:

- tmux: the program runs in a tmux pane of a chosen size, after the shell has
  put the cursor somewhere (blank lines, text on the row, colours). The
  pane's screen and scrollback with colours, its cursor, the exit status,
  redirected files and the terminal settings (stty -g) are compared with
  what a small model of the console line output predicts from the cursor
  where the shell left it.
- pty: the program runs on a pseudo-terminal driven from here, which never
  answers anything: keys typed before and during the run must still wait
  for the shell afterwards, the output may hold nothing but glyphs, line
  ends, relative moves and colours, the terminal settings must not change
  (also with two copies at once), and a background job under `stty tostop`
  must be stopped by SIGTTOU like any other writer.

Every tmux server runs on its own socket, in the case's own temporary
directory, and is killed on every path.
"""

import fcntl
import os
import re
import shlex
import shutil
import signal
import sys
import termios

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from expected_texts import help_screen, report

# Each run ends within a fraction of a second on a quiet machine; the limits
# leave room for a busy one (a program under qemu, with every processor
# busy, kept tmux from answering for over 60 s).
DEADLINE_SECONDS = 180
# How long the screen must stay unchanged to count as settled.
SETTLE_SECONDS = 0.3

REPORT_FF = report("11111111", "377", " 255", "FF", " 2")
REPORT_MINUS_5 = report("1" * 29 + "011", "37777777773", "-5", "FFFFFFFB", " 2")
REPORT_7 = report("111", "7", " 7", "7", " 1")
HELP_SCREEN = help_screen()

# ------------------------------------------------------------------ screen model

SHELL = "shell"  # cells the shell wrote before the run, in its colours
PROGRAM = "program"  # light grey on black
AFTER = "after"  # cells the shell wrote after the run
BLANK = (" ", SHELL)


class Screen:
    """The pane as rows of (character, colour) cells, with its scrollback,
    and for each row whether it continues the row above through a wrap."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[BLANK] * width for _ in range(height)]
        self.continued = [False] * height
        self.history = []
        self.history_continued = []
        self.x = self.y = 0
        self.wrap_pending = False

    def scroll(self, fill_colour):
        self.history.append(self.rows.pop(0))
        self.history_continued.append(self.continued.pop(0))
        self.rows.append([(" ", fill_colour)] * self.width)
        self.continued.append(False)

    def line_feed(self, fill_colour):
        if self.y + 1 == self.height:
            self.scroll(fill_colour)
        else:
            self.y += 1

    def shell_output(self, text, owner=SHELL):
        """What the shell prints around the run: rows shorter than the width."""
        for ch in text:
            if ch == "\n":
                self.x = 0
                self.line_feed(owner)
            else:
                assert self.x + 1 < self.width, "keep shell rows shorter than the pane"
                self.rows[self.y][self.x] = (ch, owner)
                self.x += 1

    # The console line output as the terminal carries it out: a line goes on
    # glyph by glyph from the cursor, through the terminal's deferred wrap
    # into the next row, which continues it; the line's end is a line feed
    # and a carriage return, two line feeds where the program, which counts
    # its line from column 0, has filled its last row exactly. Rows scrolled
    # in are in the program's colours.
    def print_line(self, text):
        for ch in text:
            if self.wrap_pending:
                self.x, self.wrap_pending = 0, False
                self.line_feed(PROGRAM)
                self.continued[self.y] = True
            self.rows[self.y][self.x] = (ch, PROGRAM)
            if self.x + 1 < self.width:
                self.x += 1
            else:
                self.wrap_pending = True
        filled_exactly = text and len(text) % self.width == 0
        for _ in range(2 if filled_exactly else 1):
            self.line_feed(PROGRAM)
        self.x, self.wrap_pending = 0, False

    def all_rows(self):
        return self.history + self.rows

    def joined_rows(self):
        """The rows with each wrapped line joined into one."""
        joined = []
        for row, continued in zip(self.all_rows(), self.history_continued + self.continued):
            text = "".join(ch for ch, _ in row)
            if continued and joined:
                joined[-1] += text
            else:
                joined.append(text)
        return [text.rstrip(" ") for text in joined]


def row_text(row):
    return "".join(ch for ch, _ in row).rstrip(" ")


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def coloured_rows(lines):
    """Rows of (character, (foreground, background)) from capture-pane -e,
    which sets colours only where they change, across rows too."""
    rows, foreground, background = [], 39, 49
    for line in lines:
        cells, position = [], 0
        for match in SGR.finditer(line):
            cells += [(ch, (foreground, background)) for ch in line[position:match.start()]]
            position = match.end()
            for code in [int(c) if c else 0 for c in match.group(1).split(";")]:
                if code == 0:
                    foreground, background = 39, 49
                elif 30 <= code <= 39 or 90 <= code <= 97:
                    foreground = code
                elif 40 <= code <= 49 or 100 <= code <= 107:
                    background = code
        cells += [(ch, (foreground, background)) for ch in line[position:]]
        rows.append(cells)
    return rows


# ------------------------------------------------------------------ tmux cases


class Case:
    def __init__(self, name, args, lines, status, size=(80, 24), before="", after="",
                 shell_colours=None, redirect="", setup="", background=False):
        self.name, self.args, self.lines, self.status = name, args, lines, status
        self.size, self.before, self.after = size, before, after
        self.shell_colours = shell_colours
        self.redirect, self.setup, self.background = redirect, setup, background


TMUX_CASES = [
    Case("report at the top", ["/h", "ff"], REPORT_FF, 255),
    Case("help in the middle of the screen", [], HELP_SCREEN, 0, size=(80, 30),
         before="$ vorka\n" * 5),
    Case("silent run leaves the cursor", ["/b"], [], 0, size=(40, 10), before="\n\n"),
    Case("a quoted argument reaches the program whole", [" 12 "],
         report("1100", "14", " 12", "C", " 2"), 12),
    Case("an empty argument is no value", [""], [], 0, before="\n"),
    Case("negative value: status keeps the low 8 bits", ["-5"], REPORT_MINUS_5, 251,
         before="\n" * 3),
    Case("starting behind text on the row", ["/h", "ff"], REPORT_FF, 255, before="\n$ x"),
    # The first line goes on from behind the text and wraps with it; the
    # program counts it from column 0, so a blank row follows it.
    Case("starting behind text in a narrow window", ["5"], report("101", "5", " 5", "5", " 1"),
         5, size=(20, 12), before="\n" * 3 + "abc"),
    Case("starting behind text on the last row", ["5"], report("101", "5", " 5", "5", " 1"),
         5, size=(20, 6), before="\n" * 5 + "abc"),
    Case("wrapping in a narrow window", ["/h", "ff"], REPORT_FF, 255, size=(20, 12),
         before="\n" * 3),
    Case("scrolling from the last row", ["/h", "ff"], REPORT_FF, 255, size=(40, 8),
         before="top\n" + "\n" * 7),
    Case("a line exactly as wide as the last row", ["/h", "ff"], REPORT_FF, 255, size=(40, 6),
         before="\n" * 5),
    Case("help scrolling through a small window", ["/?"], HELP_SCREEN, 0, size=(30, 5),
         before="\n" * 2),
    Case("one column, one row", ["7"], REPORT_7, 7, size=(1, 1)),
    Case("wider than 255 columns", ["/h", "ff"], REPORT_FF, 255, size=(300, 10), before="\n"),
    Case("colours: grey on black whatever the shell set, the terminal's own after", ["7"],
         REPORT_7, 7,
         size=(30, 6), before="ab\n" * 2, after="cd", shell_colours="97;44"),
    Case("stdout to a file: shown through stderr, file empty", ["/h", "ff"], REPORT_FF, 255,
         redirect=">out.txt"),
    Case("stdout and stderr redirected: nothing anywhere", ["/h", "ff"], [], 255,
         before="\n", redirect=">out.txt 2>err.txt"),
    Case("stdin from /dev/null", ["-5"], REPORT_MINUS_5, 251, redirect="</dev/null"),
    Case("background job: draws at the cursor like any other", ["7"], REPORT_7, 7,
         size=(40, 12), before="\n", background=True),
    Case("stdout closed: shown through stderr", ["/h", "ff"], REPORT_FF, 255,
         before="\n", redirect=">&-"),
    Case("TERM=dumb changes nothing", ["-5"], REPORT_MINUS_5, 251, before="\n" * 2,
         setup="export TERM=dumb"),
    Case("narrow, from the top row", ["-5"], REPORT_MINUS_5, 251, size=(16, 20)),
    Case("narrow, from the middle", ["-5"], REPORT_MINUS_5, 251, size=(16, 20),
         before="\n" * 9),
    Case("narrow, from the last row", ["-5"], REPORT_MINUS_5, 251, size=(16, 20),
         before="\n" * 19),
    Case("one row", ["/h", "ff"], REPORT_FF, 255, size=(30, 1)),
    Case("300 columns from the last row", ["/?"], HELP_SCREEN, 0, size=(300, 6),
         before="\n" * 5),
    Case("colours from the last row: scrolled-in rows grey on black", ["/h", "ff"], REPORT_FF,
         255, size=(24, 5), before="x\n" * 4, after="ok", shell_colours="30;47"),
]


def run_tmux_case(vorka, case):
    width, height = case.size
    # The server's folder holds the case's files too.
    with harness.Tmux(prefix="vorka-e2e-", command_timeout=DEADLINE_SECONDS) as tmux:
        work = tmux.folder
        with open(os.path.join(work, "before.txt"), "w", encoding="utf-8") as f:
            if case.shell_colours:
                f.write("\x1b[%sm\x1b[2J\x1b[H" % case.shell_colours)
            f.write(case.before)
        with open(os.path.join(work, "after.txt"), "w", encoding="utf-8") as f:
            f.write(case.after)
        command = [vorka] + case.args
        if case.background:
            # Its own process group, which is not the terminal's foreground one.
            command = [sys.executable, "-c", "import os, sys; os.setpgid(0, 0); "
                       "os.execv(sys.argv[1], sys.argv[1:])"] + command
        script = [
            "cd " + shlex.quote(work),
            case.setup,
            "stty -g >stty.before",
            "cat before.txt",
            " ".join(shlex.quote(word) for word in command) + " " + case.redirect,
            "echo $? >status",
            "cat after.txt",
            "stty -g >stty.after",
            "exec sleep %d" % (3 * DEADLINE_SECONDS),
        ]
        with open(os.path.join(work, "run.sh"), "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        tmux.new_session("/bin/sh " + shlex.quote(os.path.join(work, "run.sh")), width, height)
        done = os.path.join(work, "stty.after")
        try:
            tmux.wait_until(lambda: os.path.exists(done) and os.path.getsize(done) > 0,
                            DEADLINE_SECONDS, "the run and the shell's last lines")
            # The script has ended, but tmux may not have read and drawn all
            # it wrote yet: read the screen once it stays the same.
            screen_text, screen_colours, screen_joined, cursor = tmux.settled(
                lambda: (tmux.capture(history=True), tmux.capture(colours=True, history=True),
                         tmux.capture(joined=True, history=True), tmux.cursor()),
                SETTLE_SECONDS, DEADLINE_SECONDS)
        except harness.Timeout as timeout:
            return [str(timeout)]
        return check_tmux_case(case, work, screen_text, screen_colours, screen_joined, cursor)


def check_tmux_case(case, work, screen_text, screen_colours, screen_joined, cursor):
    width, height = case.size
    model = Screen(width, height)
    model.shell_output(case.before)
    for line in case.lines:
        model.print_line(line)
    model.shell_output(case.after, AFTER)
    failures = []
    expected = [row_text(row) for row in model.all_rows()]
    if screen_text != expected:
        failures.append("screen:\n  expected %r\n  got      %r" % (expected, screen_text))
    joined = [row.rstrip(" ") for row in screen_joined]
    if joined != model.joined_rows():
        failures.append("wrapped lines:\n  expected %r\n  got      %r"
                        % (model.joined_rows(), joined))
    if cursor != (model.x, model.y):
        failures.append("cursor: expected %r, got %r" % ((model.x, model.y), cursor))
    with open(os.path.join(work, "status"), encoding="utf-8") as f:
        status = int(f.read())
    if status != case.status:
        failures.append("exit status: expected %d, got %d" % (case.status, status))
    for name in ("out.txt", "err.txt"):
        path = os.path.join(work, name)
        if os.path.exists(path) and os.path.getsize(path) != 0:
            failures.append("%s received %d bytes" % (name, os.path.getsize(path)))
    with open(os.path.join(work, "stty.before"), encoding="utf-8") as f:
        before = f.read()
    with open(os.path.join(work, "stty.after"), encoding="utf-8") as f:
        after = f.read()
    if before != after:
        failures.append("terminal settings changed: %s -> %s" % (before.strip(), after.strip()))
    failures += check_colours(case, model, screen_colours)
    return failures


def check_colours(case, model, screen_colours):
    """The program's cells are grey on black; what the shell wrote before
    keeps the shell's colours, and what it writes after the run the
    terminal's own: the program leaves no colours of its own behind."""
    wanted = {
        PROGRAM: (37, 40),
        SHELL: (tuple(int(c) for c in case.shell_colours.split(";")) if case.shell_colours
                else (39, 49)),
        AFTER: (39, 49),
    }
    failures = []
    for number, (row, shown_row) in enumerate(zip(model.all_rows(), coloured_rows(screen_colours))):
        for (ch, owner), (shown, colours) in zip(row, shown_row):
            if ch == " ":
                continue  # blank cells do not show their colours in a capture
            if colours != wanted[owner]:
                failures.append("row %d: %r in %r, expected %r"
                                % (number, shown, colours, wanted[owner]))
    return failures


# ------------------------------------------------------------------ pty cases

PTY_ROWS, PTY_COLUMNS = 24, 80
# All that the program may send besides glyphs, carriage returns and line
# feeds: relative cursor moves and colours. A query, an absolute move or a
# mode change is none of these.
ALLOWED_SEQUENCE = re.compile(rb"\x1b\[[0-9;]*[ABCm]")


def check_sent(output, echoed=b""):
    """Glyphs, carriage returns, line feeds and the allowed sequences only."""
    failures = []
    position = 0
    while True:
        escape = output.find(b"\x1b", position)
        if escape < 0:
            break
        match = ALLOWED_SEQUENCE.match(output, escape)
        if not match:
            failures.append("sent %r" % output[escape:escape + 12])
            break
        position = match.end()
    controls = set(re.findall(rb"[\x00-\x08\x0b-\x0c\x0e-\x1a\x1c-\x1f\x7f]",
                              output.replace(echoed, b"")))
    if controls:
        failures.append("sent control bytes %r" % sorted(controls))
    return failures


def check_report_drawn(output, lines):
    text = output.decode("utf-8", "replace")
    return ["line not drawn: %r" % line for line in lines if line not in text]


class PtyCase:
    def __init__(self, name, env=None, typed_before=b"", typed_during=b""):
        self.name, self.env = name, env
        self.typed_before, self.typed_during = typed_before, typed_during


PTY_CASES = [
    PtyCase("keys typed before and during a run stay queued for the shell",
            typed_before=b"ls -l", typed_during=b" /tmp"),
    PtyCase("a dumb terminal that never answers: the run ends by itself, nothing asked",
            env=dict(os.environ, TERM="dumb")),
    PtyCase("no TERM at all", env={k: v for k, v in os.environ.items() if k != "TERM"}),
]


def run_pty_case(vorka, case):
    with harness.Pty(PTY_COLUMNS, PTY_ROWS) as pty:
        settings_before = pty.settings()
        typed_during = []

        def type_during(data):
            """Types the keys once the run has shown something."""
            if data and not typed_during:
                typed_during.append(case.typed_during)
                pty.type(case.typed_during)

        run = pty.run([vorka, "7"], DEADLINE_SECONDS, typed_ahead=case.typed_before,
                      on_output=type_during, env=case.env)
        if run.status is None:
            return ["no end within %d s" % DEADLINE_SECONDS]
        if not typed_during:
            pty.type(case.typed_during)  # the run was over before its output could be read
        failures = []
        if run.status != 7:
            failures.append("return code: expected 7, got %d" % run.status)
        failures += check_sent(run.output, echoed=case.typed_before + case.typed_during)
        failures += check_report_drawn(run.output, REPORT_7)
        if pty.settings() != settings_before:
            failures.append("terminal settings changed")
        typed = case.typed_before + case.typed_during
        left = typed_input_left(pty.slave, typed)
        if left != typed:
            failures.append("typed input left: expected %r, got %r" % (typed, left))
        return failures


def typed_input_left(slave, expected):
    """Whatever waits to be read from the terminal, typed lines or not. The
    kernel hands keys on to the terminal's input queue a moment after they
    are typed, so this waits a while for the expected length."""
    settings = termios.tcgetattr(slave)
    settings[3] &= ~termios.ICANON
    settings[6][termios.VMIN] = 0
    settings[6][termios.VTIME] = 0
    termios.tcsetattr(slave, termios.TCSANOW, settings)
    left = b""
    deadline = harness.Deadline(DEADLINE_SECONDS)
    while len(left) < len(expected) and not deadline.passed():
        left += harness.read_available(slave)
    return left + harness.read_available(slave)


def run_copies_at_once(vorka, runs=20):
    """Two copies drawing on one terminal at the same time, again and again:
    the terminal's settings stay exactly as they were."""
    with harness.Pty(PTY_COLUMNS, PTY_ROWS) as pty:
        settings_before = pty.settings()
        failures = []
        for _ in range(runs):
            statuses, output = pty.run_together([[vorka, "5"], [vorka, "6"]], DEADLINE_SECONDS,
                                                controlling=False)
            if None in statuses:
                return ["no end within %d s" % DEADLINE_SECONDS]
            codes = sorted(statuses)
            if codes != [5, 6]:
                failures.append("return codes %r" % codes)
            failures += check_sent(output)
            if pty.settings() != settings_before:
                failures.append("terminal settings changed")
            if failures:
                break
        return failures


def background_session(vorka, slave, report_fd):
    """In a forked child: a session on the terminal with `stty tostop`, the
    program started as a background job. Writes what happened to report_fd."""
    signal.alarm(DEADLINE_SECONDS)
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    settings = termios.tcgetattr(slave)
    settings[3] |= termios.TOSTOP
    termios.tcsetattr(slave, termios.TCSANOW, settings)
    # This session's own tcsetpgrp calls, made from the background later.
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.execv(vorka, [vorka, "7"])
    os.setpgid(child, child)
    _, status = os.waitpid(child, os.WUNTRACED)
    stopped_by = os.WSTOPSIG(status) if os.WIFSTOPPED(status) else None
    ended = os.waitstatus_to_exitcode(status) if not os.WIFSTOPPED(status) else None
    if stopped_by is not None:
        # Ctrl+C, break and hang-up while stopped, then `fg`.
        for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP):
            os.kill(child, number)
        os.tcsetpgrp(slave, child)
        os.kill(child, signal.SIGCONT)
        _, status = os.waitpid(child, 0)
        ended = os.waitstatus_to_exitcode(status)
        os.tcsetpgrp(slave, os.getpgrp())
    os.write(report_fd, ("%s %s" % (stopped_by, ended)).encode())


def run_background_under_tostop(vorka):
    with harness.Pty(PTY_COLUMNS, PTY_ROWS) as pty:
        report_read, report_write = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(pty.master)
                os.close(report_read)
                background_session(vorka, pty.slave, report_write)
            finally:
                os._exit(0)
        os.close(report_write)
        try:
            output, _ = pty.read_until_exit([pid], DEADLINE_SECONDS + 1)
            os.waitpid(pid, 0)
            result = harness.read_available(report_read)
        finally:
            os.close(report_read)
    stopped_by, ended = (result.decode().split() + ["?", "?"])[:2]
    failures = []
    if stopped_by != str(int(signal.SIGTTOU)):
        failures.append("not stopped by SIGTTOU before writing (stopped by %s, ended %s)"
                        % (stopped_by, ended))
    if ended != "7":
        failures.append("after fg: expected exit status 7, got %s" % ended)
    failures += check_sent(output)
    failures += check_report_drawn(output, REPORT_7)
    return failures


# ------------------------------------------------------------------ driver


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    vorka = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        raise SystemExit("tmux is needed for these tests")
    os.environ["LC_ALL"] = "C.UTF-8"  # tmux draws and captures the glyphs as UTF-8
    cases = harness.Cases()
    for case in TMUX_CASES:
        cases.run("tmux %dx%d: %s" % (case.size + (case.name,)), run_tmux_case, vorka, case)
    for case in PTY_CASES:
        cases.run("pty: " + case.name, run_pty_case, vorka, case)
    cases.run("pty: two copies at once, 20 times: settings untouched", run_copies_at_once, vorka)
    cases.run("pty: background job under tostop: stopped by SIGTTOU, kept through "
              "Ctrl+C, break and hang-up, drawn after fg", run_background_under_tostop, vorka)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
