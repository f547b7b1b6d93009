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

Usage: doc_examples_test.py DIR_WITH_VORKA  (put first on PATH)
"""
import difflib
import os
import re
import shlex
import sys

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from expected_texts import banner, report_line

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COLUMNS, ROWS = 100, 50
PROMPT = "$ "
# Generous next to the fraction of a second a step takes on a quiet machine:
# a busy one may be many times slower.
COMMAND_TIMEOUT = 30  # one tmux command
STEP_TIMEOUT = 120  # a typed command's run, the prompt's drawing
# Two captures this far apart that are the same show that tmux has drawn
# all the program wrote.
SETTLE_SECONDS = 0.1
PROMPT_CHANNEL = "vorka-doc-prompt"


class Terminal(harness.Tmux):
    """A shell in a tmux window of its own, on a private tmux server, whose
    folder is the shell's home."""

    def __init__(self, bin_dir):
        super().__init__(prefix="vorka-doc-home-", command_timeout=COMMAND_TIMEOUT)
        try:
            signal_prompt = "tmux -S %s wait-for -S %s" % (shlex.quote(self.socket), PROMPT_CHANNEL)
            shell = ("env -i HOME={home} HISTFILE= TERM=xterm-256color LANG=C.UTF-8 PATH={path} "
                     "PS1='$ ' PROMPT_COMMAND={signal} bash --norc --noprofile -i").format(
                         home=shlex.quote(self.folder),
                         path=shlex.quote(bin_dir + ":/usr/bin:/bin"),
                         signal=shlex.quote(signal_prompt))
            self.new_session(shell, COLUMNS, ROWS, cwd=self.folder)
            self.wait_for_prompt("the shell's first prompt")
        except BaseException:
            self.close()
            raise

    def wait_for_prompt(self, step):
        """Until the shell is ready for keys. The shell signals from
        PROMPT_COMMAND once the command before has ended (a signal without a
        waiter is kept for the next wait), but before readline draws the
        prompt and takes the terminal: keys sent in between would be echoed
        by the terminal and then drawn again by readline. Readline draws the
        prompt only after it has set the terminal up, so what is waited for
        is the prompt on the screen with the cursor right behind it."""
        self.wait_for(PROMPT_CHANNEL, STEP_TIMEOUT)
        row = []

        def at_prompt():
            x, y = self.cursor()
            row[:] = [line.rstrip() for line in self.capture(row=y)]
            return x == len(PROMPT) and row == [PROMPT.rstrip()]

        try:
            self.wait_until(at_prompt, STEP_TIMEOUT, step)
        except harness.Timeout:
            raise harness.Timeout("%s: no prompt within %d s; the cursor row reads %r"
                                  % (step, STEP_TIMEOUT, row)) from None

    def type(self, command):
        self.send_keys(command)
        self.send_keys("Enter", literal=False)
        self.wait_for_prompt("`%s`" % command)

    def screen(self):
        # Read once the prompt after the last command is drawn: the program
        # has ended and all it wrote is on the screen before the prompt.
        lines = self.settled(self.capture, SETTLE_SECONDS, STEP_TIMEOUT)
        while lines and lines[-1].strip() == "":
            lines.pop()
        return [line.rstrip() for line in lines]


def run_session(bin_dir, commands):
    with Terminal(bin_dir) as terminal:
        for command in commands:
            terminal.type(command)
        screen = terminal.screen()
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
        if line.startswith(".Bd -literal") and lines[index + 1] == banner()[0]:
            end = lines.index(".Ed", index)
            return lines[index + 1:end]
    return None


def decimal_line_value(screen):
    label = report_line("decimal", "")
    for line in screen:
        if line.startswith(label):
            return int(line[len(label):])
    return None


def diff(expected, screen):
    return "\n".join(difflib.unified_diff(expected, screen, "documented", "screen", lineterm=""))


def check_console_block(bin_dir, block):
    commands = [line[2:] for line in block if line.startswith("$ ")]
    screen = run_session(bin_dir, commands)
    expected = [line.rstrip() for line in block]
    if screen != expected:
        return ["the screen differs from the block:\n" + diff(expected, screen)]
    return []


def check_commented_run(bin_dir, command, expected):
    value = decimal_line_value(run_session(bin_dir, [command]))
    if value != expected:
        return ["the screen shows %s" % value]
    return []


def check_man_report_display(bin_dir, manual):
    display = man_report_display(manual)
    if display is None:
        return ["no literal display that starts with the banner line %r" % banner()[0]]
    screen = run_session(bin_dir, ["vorka /h ff"])
    if screen[1:] != display:
        return ["the display differs from the screen:\n" + diff(display, screen[1:])]
    return []


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    bin_dir = os.path.abspath(sys.argv[1])
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(ROOT, "man", "vorka.1"), encoding="utf-8") as f:
        manual = f.read()
    cases = harness.Cases()
    for first_line, block in console_blocks(readme):
        cases.run("README.md:%d: the console block" % first_line,
                  check_console_block, bin_dir, block)
    for source, text in (("README.md", readme), ("man/vorka.1", manual)):
        for number, command, expected in commented_runs(text):
            shell_command = command.replace("\\e", "\\") if source.endswith(".1") else command
            cases.run("%s:%d: `%s` shows %d" % (source, number, shell_command, expected),
                      check_commented_run, bin_dir, shell_command, expected)
    cases.run("man/vorka.1: the report display is the screen of `vorka /h ff`",
              check_man_report_display, bin_dir, manual)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
