#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Runs the examples of README.md and man/vorka.1 in a real terminal (tmux)
and compares what the screen shows with what the documents say.

Two kinds of example are checked:
- a ```console block of README.md: its "$ " lines are typed one by one into a
  fresh shell whose prompt is "$ ", and the screen must then read exactly as
  the block (a final empty prompt aside);
- a line "$ vorka ARGS   # N" (README.md or the man page): the report's
  decimal line must show N;
and the man page's report display must equal the screen of `vorka /h ff`.

Usage: check_doc_examples.py DIR_WITH_VORKA  (put first on PATH)
"""
import difflib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COLUMNS, ROWS = 100, 50
PROMPT = "$ "
# Generous next to the fraction of a second a step takes on a quiet machine:
# a busy one may be many times slower.
COMMAND_TIMEOUT = 30  # one tmux command
STEP_TIMEOUT = 120  # a typed command's run, the prompt's drawing


class StepTimeout(Exception):
    pass


class Terminal:
    """A shell in a tmux window of its own, on a private tmux server."""
    count = 0

    def __init__(self, bin_dir):
        Terminal.count += 1
        home = tempfile.mkdtemp(prefix="vorka-doc-home-")
        self.home = home
        # The server's socket lies in the session's own folder, and goes
        # with it: nothing is left in tmux's shared socket folder.
        self.socket = os.path.join(home, "tmux.socket")
        self.channel = "vorka-doc-prompt"
        signal = "tmux -S %s wait-for -S %s" % (shlex.quote(self.socket), self.channel)
        shell = ("env -i HOME={home} HISTFILE= TERM=xterm-256color LANG=C.UTF-8 PATH={path} PS1='$ ' "
                 "PROMPT_COMMAND={signal} bash --norc --noprofile -i").format(
                     home=shlex.quote(home),
                     path=shlex.quote(bin_dir + ":/usr/bin:/bin"),
                     signal=shlex.quote(signal))
        try:
            self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS),
                      "-c", home, shell)
            self.wait_for_prompt("the shell's first prompt")
        except BaseException:
            self.close()
            raise

    def tmux(self, *args, timeout=COMMAND_TIMEOUT):
        try:
            done = subprocess.run(["tmux", "-S", self.socket, *args], timeout=timeout,
                                  capture_output=True, text=True)
        except subprocess.TimeoutExpired:
            raise StepTimeout("tmux %s: no answer within %d s" % (args[0], timeout)) from None
        if done.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), done.stderr.strip()))
        return done.stdout

    def wait_for_prompt(self, step):
        """Until the shell is ready for keys. The shell signals from
        PROMPT_COMMAND once the command before has ended (a signal without a
        waiter is kept for the next wait), but before readline draws the
        prompt and takes the terminal: keys sent in between would be echoed
        by the terminal and then drawn again by readline. Readline draws the
        prompt only after it has set the terminal up, so what is waited for
        is the prompt on the screen with the cursor right behind it."""
        self.tmux("wait-for", self.channel, timeout=STEP_TIMEOUT)
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
            row = self.tmux("capture-pane", "-p", "-S", y, "-E", y).rstrip("\n")
            if int(x) == len(PROMPT) and row.rstrip() == PROMPT.rstrip():
                return
            if time.monotonic() > deadline:
                raise StepTimeout("%s: no prompt within %d s; the cursor row reads %r"
                                  % (step, STEP_TIMEOUT, row))
            time.sleep(0.02)

    def type(self, command):
        self.tmux("send-keys", "-l", command)
        self.tmux("send-keys", "Enter")
        self.wait_for_prompt("`%s`" % command)

    def screen(self):
        # Read once the prompt after the last command is drawn: the program
        # has ended and all it wrote is on the screen before the prompt.
        # Two equal captures in a row show that tmux has drawn it all.
        previous = None
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            text = self.tmux("capture-pane", "-p")
            if text == previous or time.monotonic() > deadline:
                break
            previous = text
            time.sleep(0.1)
        lines = text.split("\n")
        while lines and lines[-1].strip() == "":
            lines.pop()
        return [line.rstrip() for line in lines]

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], timeout=COMMAND_TIMEOUT,
                       capture_output=True)
        shutil.rmtree(self.home, ignore_errors=True)


def run_session(bin_dir, commands):
    terminal = Terminal(bin_dir)
    try:
        for command in commands:
            terminal.type(command)
        screen = terminal.screen()
    finally:
        terminal.close()
    if screen and screen[-1] == "$":
        screen.pop()  # the prompt after the last command
    return screen


def console_blocks(text):
    """(first line number, lines) of every ```console block."""
    blocks = []
    lines = text.split("\n")
    index = 0
    while index < len(lines):
        if lines[index].strip() == "```console":
            start = index + 1
            end = start
            while lines[end].strip() != "```":
                end += 1
            blocks.append((start + 1, lines[start:end]))
            index = end
        index += 1
    return blocks


COMMENTED_RUN = re.compile(r"^\s*\$ (vorka .*?)\s+# (-?\d+)\b")


def commented_runs(text):
    return [(number, match.group(1), int(match.group(2)))
            for number, line in enumerate(text.split("\n"), 1)
            if (match := COMMENTED_RUN.match(line))]


def man_report_display(text):
    """The lines of the first literal display that starts with the banner."""
    lines = text.split("\n")
    for index, line in enumerate(lines):
        if line.startswith(".Bd -literal") and lines[index + 1].startswith("VORKA - "):
            end = lines.index(".Ed", index)
            return lines[index + 1:end]
    return None


def decimal_line_value(screen):
    for line in screen:
        if line.startswith("Decimal      :"):
            return int(line[len("Decimal      :"):])
    return None


def diff(expected, screen):
    return "\n".join(difflib.unified_diff(expected, screen, "documented", "screen", lineterm=""))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    bin_dir = os.path.abspath(sys.argv[1])
    # A termination becomes an exception, so that every tmux server still
    # gets killed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit("hung up"))
    failures = []
    checked = 0

    readme = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
    manual = open(os.path.join(ROOT, "man", "vorka.1"), encoding="utf-8").read()

    for first_line, block in console_blocks(readme):
        commands = [line[2:] for line in block if line.startswith("$ ")]
        screen = run_session(bin_dir, commands)
        checked += 1
        expected = [line.rstrip() for line in block]
        if screen != expected:
            failures.append("README.md:%d: the screen differs from the block:\n%s" % (
                first_line, diff(expected, screen)))

    for source, text in (("README.md", readme), ("man/vorka.1", manual)):
        for number, command, expected in commented_runs(text):
            shell_command = command.replace("\\e", "\\") if source.endswith(".1") else command
            value = decimal_line_value(run_session(bin_dir, [shell_command]))
            checked += 1
            if value != expected:
                failures.append("%s:%d: `%s` shows %s, the text says %d" % (
                    source, number, shell_command, value, expected))

    display = man_report_display(manual)
    screen = run_session(bin_dir, ["vorka /h ff"])
    checked += 1
    if display is None or screen[1:] != display:
        failures.append("man/vorka.1: the report display differs from `vorka /h ff`:\n%s" %
                        diff(display or [], screen[1:]))

    for failure in failures:
        print("FAIL " + failure)
    print("documentation examples: %d checked, %d wrong" % (checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
