# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The screen that the Unix program leaves on a terminal just made, read
from a tmux pane of its own: what the module's screen buffer must show
(tests/e2e/wasm_screen_test.py), and what the web page's stand-in module
replays (tests/e2e/web_standin.py)."""
import os
import shlex

import terminal_harness as harness
from terminal_test import coloured_rows

DEADLINE_SECONDS = 120
SETTLE_SECONDS = 0.3
# Console colours are blue = 1, green = 2, red = 4; terminal colours number
# red = 1, green = 2, blue = 4.
TERMINAL_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]
CONSOLE_COLOUR = [TERMINAL_COLOUR.index(n) for n in range(8)]


def terminal_colours(attributes):
    """The SGR codes (foreground, background) of a console attribute."""
    foreground, background = attributes & 0xF, (attributes >> 4) & 0xF
    return ((90 if foreground & 8 else 30) + TERMINAL_COLOUR[foreground & 7],
            (100 if background & 8 else 40) + TERMINAL_COLOUR[background & 7])


def console_attributes(colours):
    """The console attribute of SGR codes (foreground, background), the
    terminal's own colours taken as the console's light grey on black."""
    foreground, background = colours

    def colour(code, base, bright, default):
        if code in (base + 9, 0):
            return default
        if code >= bright:
            return 8 | CONSOLE_COLOUR[code - bright]
        return CONSOLE_COLOUR[code - base]
    return colour(foreground, 30, 90, 7) | colour(background, 40, 100, 0) << 4


def command_tail(tail):
    """The tail as the Unix program rebuilds its command line from its
    arguments, which a host hands whole, as the page and the Node runner do."""
    return " ".join('"%s"' % arg if arg == "" or " " in arg else arg for arg in tail)


def whole_status(lines):
    """The value of the Decimal line among LINES, or 0: the exit code with
    all 32 bits, as Windows gives it."""
    for line in lines:
        if line.startswith("Decimal "):
            return int(line.split(":", 1)[1])
    return 0


def continued_rows(rows, joined, columns):
    """For each row, whether its line goes on in the row below: the rows
    as tmux joins them (capture-pane -J) against the rows apart."""
    flags = [False] * len(rows)
    at = 0
    for line in joined:
        target, line_so_far = line.rstrip(" "), ""
        while at + 1 < len(rows) and (line_so_far + rows[at]).rstrip(" ") != target:
            line_so_far += rows[at].ljust(columns)
            flags[at] = True
            at += 1
        at += 1
    return flags


def screen_on_terminal(native, tail, size):
    """The Unix program with the arguments TAIL in a tmux pane of SIZE
    (columns, rows), just made: a dict of its visible rows as text
    ("text"), with colours ("colours", coloured_rows), as tmux joins them
    ("joined"), which of them go on below ("continues"), its cursor, its
    status and all its lines joined, the scrollback's too ("lines")."""
    columns, rows = size
    with harness.Tmux(prefix="vorka-screen-", command_timeout=DEADLINE_SECONDS) as tmux:
        work = tmux.folder
        with open(os.path.join(work, "run.sh"), "w", encoding="utf-8") as f:
            f.write("%s\necho $? >%s/status.new && mv %s/status.new %s/status\nexec sleep %d\n" % (
                " ".join(shlex.quote(word) for word in [native] + tail), work, work, work,
                3 * DEADLINE_SECONDS))
        tmux.new_session("/bin/sh " + shlex.quote(os.path.join(work, "run.sh")), columns, rows)
        status_file = os.path.join(work, "status")
        tmux.wait_until(lambda: os.path.exists(status_file), DEADLINE_SECONDS, "the run")
        text, colours, joined, cursor, lines = tmux.settled(
            lambda: (tmux.capture(), tmux.capture(colours=True), tmux.capture(joined=True),
                     tmux.cursor(), tmux.capture(joined=True, history=True)),
            SETTLE_SECONDS, DEADLINE_SECONDS)
        with open(status_file, encoding="utf-8") as f:
            status = int(f.read())
    text += [""] * (rows - len(text))
    return {"text": text, "colours": coloured_rows(colours), "joined": joined,
            "continues": continued_rows(text, joined, columns), "cursor": cursor,
            "status": status, "lines": lines}
