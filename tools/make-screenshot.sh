#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png, the picture of a run in the README: runs the
# built program in a tmux terminal, turns the captured screen (with its
# colours) into an HTML page and photographs that with headless Chromium.
#
# Usage: tools/make-screenshot.sh [path/to/vorka]   (default: build/vorka)
# Needs the Debian packages tmux, python3, chromium and fonts-dejavu-core.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/steps.sh
steps_trap make-screenshot.sh

program=$(realpath "${1:-build/vorka}")
output=docs/screenshot.png
columns=80
rows=21
commands=("vorka /h ff" 'echo $?' "vorka -5" 'echo $?')

for tool in tmux python3 chromium; do
  command -v "$tool" >/dev/null || { echo "make-screenshot: $tool is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "make-screenshot: no program at $program" >&2; exit 1; }

work=$(mktemp -d)
socket=vorka-screenshot-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program is reached as plain `vorka`, as it is once installed.
mkdir "$work/bin" "$work/home"
ln -s "$program" "$work/bin/vorka"

# The shell signals before every prompt, so each command is typed only when
# the one before it has finished, as a person would type them.
shell="env -i HOME=$work/home HISTFILE= TERM=xterm-256color LANG=C.UTF-8 PATH=$work/bin:/usr/bin:/bin \
PS1='\$ ' PROMPT_COMMAND='tmux -L $socket wait-for -S prompt' bash --norc --noprofile -i"
tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" -c "$work/home" "$shell"
timeout --foreground 10 tmux -L "$socket" wait-for prompt
for command in "${commands[@]}"; do
  tmux -L "$socket" send-keys -l "$command"
  tmux -L "$socket" send-keys Enter
  timeout --foreground 10 tmux -L "$socket" wait-for prompt
done
sleep 0.3
tmux -L "$socket" capture-pane -e -p > "$work/screen.ansi"
tmux -L "$socket" kill-server

# ANSI colours to HTML: enough of SGR for a shell and this program.
python3 - "$work/screen.ansi" "$work/screen.html" "$columns" "$rows" <<'EOF'
import html
import re
import sys

source, target, columns, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
palette = ["#000000", "#cd3131", "#0dbc79", "#e5e510", "#2472c8", "#bc3fbc", "#11a8cd", "#c0c0c0",
           "#666666", "#f14c4c", "#23d18b", "#f5f543", "#3b8eea", "#d670d6", "#29b8db", "#ffffff"]
foreground_default, background_default = "#d4d4d4", "#1e1e1e"

def colour(index):
    if index < 16:
        return palette[index]
    if index < 232:
        index -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return "#%02x%02x%02x" % (steps[index // 36], steps[index // 6 % 6], steps[index % 6])
    grey = 8 + 10 * (index - 232)
    return "#%02x%02x%02x" % (grey, grey, grey)

state = {"fg": None, "bg": None, "bold": False}

def apply(codes):
    codes = [int(code) if code else 0 for code in codes.split(";")] if codes else [0]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            state.update(fg=None, bg=None, bold=False)
        elif code == 1:
            state["bold"] = True
        elif code == 22:
            state["bold"] = False
        elif 30 <= code <= 37:
            state["fg"] = palette[code - 30]
        elif 90 <= code <= 97:
            state["fg"] = palette[code - 90 + 8]
        elif code == 39:
            state["fg"] = None
        elif 40 <= code <= 47:
            state["bg"] = palette[code - 40]
        elif 100 <= code <= 107:
            state["bg"] = palette[code - 100 + 8]
        elif code == 49:
            state["bg"] = None
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if code == 38 else "bg"] = colour(codes[i + 2])
            i += 2
        i += 1

def span(text):
    if not text:
        return ""
    style = []
    if state["fg"]:
        style.append("color:" + state["fg"])
    if state["bg"]:
        style.append("background:" + state["bg"])
    if state["bold"]:
        style.append("font-weight:bold")
    escaped = html.escape(text)
    return '<span style="%s">%s</span>' % (";".join(style), escaped) if style else escaped

body = []
for line in open(source, encoding="utf-8").read().split("\n")[:rows]:
    out = []
    position = 0
    for match in re.finditer(r"\x1b\[([0-9;]*)m", line):
        out.append(span(line[position:match.start()]))
        apply(match.group(1))
        position = match.end()
    out.append(span(line[position:]))
    body.append("".join(out))

page = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; background: {bg}; }}
pre {{ margin: 0; padding: 14px 16px; color: {fg}; font: 15px/19px "DejaVu Sans Mono", monospace; }}
</style></head><body><pre>{text}</pre></body></html>
""".format(bg=background_default, fg=foreground_default, text="\n".join(body))
open(target, "w", encoding="utf-8").write(page)
EOF

# DejaVu Sans Mono at 15px: about 9.04 px a column; 19 px a row.
width=$(( columns * 904 / 100 + 32 + 2 ))
height=$(( rows * 19 + 28 ))
mkdir -p "$(dirname "$output")"
step 120 chromium --headless --no-sandbox --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/chromium" --hide-scrollbars --force-device-scale-factor=1 \
  --window-size="$width,$height" --screenshot="$PWD/$output" "file://$work/screen.html" \
  >"$work/chromium.log" 2>&1 || { cat "$work/chromium.log" >&2; exit 1; }
echo "make-screenshot: wrote $output ($(stat -c %s "$output") bytes)"
