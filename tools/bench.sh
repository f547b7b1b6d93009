#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Measures what a user waits for, Vorka's whole process and its web page,
# and writes bench/RESULTS.md:
#  - the whole process: `vorka /h ff` with standard output not a terminal
#    against a static C program that only returns 0, linked as the program
#    is (static-pie with the same canaries, tests/e2e/alike), (hyperfine), its peak
#    memory (/usr/bin/time), a report drawn in a tmux terminal and on a
#    pseudo-terminal with a 300 ms round trip, each against the trivial
#    program in the same terminal, the writes of a run in that tmux terminal
#    (strace), and long lists of switches passed through exec (the
#    process's processor time);
#  - the standalone program, static on musl (build-bench-musl/), the same
#    way: without a terminal against the same trivial program built with
#    musl and against the floor, a static musl program that does what it
#    does there (writes nothing, ends with the same status), in the same
#    rounds; and its report in the same tmux terminal against the static
#    glibc trivial program and against a static musl program that writes
#    the same bytes in one write (tests/e2e/same_output.py records them on an
#    80x24 terminal). Each of these is linked as the program it is measured
#    against, with the same toolchain file and canaries (tests/e2e/alike);
#  - the web page around build-wasm32-wasi/vorka.wasm (or VORKA_WASM) in
#    headless Chromium (bench/web_page_bench.py): keystroke to drawn report
#    against a page that only writes the same lines into a <pre>, taking
#    turns, the first report on a slow link, and its files compressed;
#    skipped, with the reason in the results, without the module,
#    chromium, chromedriver or Selenium.
# Every ratio compares measurements of the same run. Needs the packages of
# tools/debian-packages.txt (hyperfine, time, tmux, strace,
# musl-dev; for the page chromium, chromium-driver, python3-selenium).
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build-bench
MUSL_BUILD=build-bench-musl
RESULTS=$BUILD/results
ROUNDS=${ROUNDS:-16}            # hyperfine rounds, the commands taking turns
RUNS_PER_ROUND=${RUNS_PER_ROUND:-100}
TERMINAL_RUNS=${TERMINAL_RUNS:-100}
WEB_ROUNDS=${WEB_ROUNDS:-2}     # loads of the page and of its floor per source
VORKA_WASM=${VORKA_WASM:-build-wasm32-wasi/vorka.wasm}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVORKA_LTO=ON \
  -DVORKA_BUILD_TESTS=OFF
cmake --build "$BUILD" -j2 --target vorka
cmake -S . -B "$MUSL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVORKA_LTO=ON \
  -DVORKA_BUILD_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-linux-musl-x86_64.cmake"
cmake --build "$MUSL_BUILD" -j2 --target vorka
rm -rf "$RESULTS" && mkdir -p "$RESULTS"
vorka=$PWD/$BUILD/vorka
trivial=$PWD/$BUILD/trivial
vorka_musl=$PWD/$MUSL_BUILD/vorka
trivial_musl=$PWD/$BUILD/trivial-musl
floor_musl=$PWD/$BUILD/floor-musl
report_musl=$PWD/$BUILD/report-musl
python3 tests/e2e/same_output.py --build "$BUILD/alike" bench/trivial.c >/dev/null
cp "$BUILD/alike/trivial" "$trivial"
cp bench/trivial.c "$RESULTS/trivial-musl.c"
python3 tests/e2e/same_output.py "$RESULTS/floor-musl.c" "$vorka_musl" /h ff
python3 tests/e2e/same_output.py --terminal "$RESULTS/report-musl.c" "$vorka_musl" /h ff
python3 tests/e2e/same_output.py --build "$BUILD/alike-musl" \
  --toolchain cmake/toolchain-linux-musl-x86_64.cmake \
  "$RESULTS/trivial-musl.c" "$RESULTS/floor-musl.c" "$RESULTS/report-musl.c" >/dev/null
for program in trivial-musl floor-musl report-musl; do cp "$BUILD/alike-musl/$program" "$BUILD/$program"; done
stat -c '%n %s' "$vorka" "$trivial" "$vorka_musl" "$trivial_musl" "$floor_musl" "$report_musl" |
  sed "s|$PWD/||" >"$RESULTS/sizes.txt"
cc -O2 -o "$BUILD/spawn_switches" bench/spawn_switches.c

uptime >"$RESULTS/load.txt"
echo "$ROUNDS $RUNS_PER_ROUND $TERMINAL_RUNS" >"$RESULTS/settings.txt"

echo "== whole process against a static C program that returns 0"
for round in $(seq "$ROUNDS"); do
  # hyperfine's commands get no terminal: standard output goes to /dev/null.
  # Vorka's exit status is its value (255 here), hence --ignore-failure.
  # The command that a round runs first measures slower on these machines,
  # so the two take turns at going first. Each round measures the glibc
  # pair and then the musl three, each of which goes first in every third
  # round; the floor gets the same arguments as vorka.
  if [ $((round % 2)) -eq 1 ]; then
    commands=("$vorka /h ff" "$trivial")
  else
    commands=("$trivial" "$vorka /h ff")
  fi
  case $((round % 3)) in
    1) musl_commands=("$vorka_musl /h ff" "$floor_musl /h ff" "$trivial_musl") ;;
    2) musl_commands=("$floor_musl /h ff" "$trivial_musl" "$vorka_musl /h ff") ;;
    0) musl_commands=("$trivial_musl" "$vorka_musl /h ff" "$floor_musl /h ff") ;;
  esac
  hyperfine --shell=none --ignore-failure --style basic --warmup 20 \
    --runs "$RUNS_PER_ROUND" --export-json "$RESULTS/hyperfine-$round.json" "${commands[@]}"
  hyperfine --shell=none --ignore-failure --style basic --warmup 20 \
    --runs "$RUNS_PER_ROUND" --export-json "$RESULTS/musl-hyperfine-$round.json" "${musl_commands[@]}"
done

echo "== peak memory"
for program in vorka trivial vorka-musl; do
  for _ in $(seq 10); do
    if [ "$program" = vorka ]; then
      /usr/bin/time -f '%M' -o "$RESULTS/rss.tmp" "$vorka" /h ff >/dev/null 2>&1 || true
    elif [ "$program" = vorka-musl ]; then
      /usr/bin/time -f '%M' -o "$RESULTS/rss.tmp" "$vorka_musl" /h ff >/dev/null 2>&1 || true
    else
      /usr/bin/time -f '%M' -o "$RESULTS/rss.tmp" "$trivial" >/dev/null 2>&1 || true
    fi
    echo "$program $(tail -n 1 "$RESULTS/rss.tmp")" >>"$RESULTS/rss.txt"
  done
done
rm -f "$RESULTS/rss.tmp"

echo "== a report drawn in a tmux terminal"
# Inside the terminal Vorka finds a console and draws the seven lines; it
# asks the terminal nothing, so it should cost hardly more than the trivial
# program started the same way. The musl program runs in the same turns,
# against the same (glibc) trivial program and against the musl program
# that writes its bytes; each of the four goes first in every fourth turn.
# A tmux server of its own, on a socket in a folder of its own, both gone
# at the end.
socket_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorka-bench-XXXXXX")
socket=$socket_dir/tmux.socket
cleanup() {
  tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$socket_dir"
}
trap cleanup EXIT
cat >"$RESULTS/terminal-runs.sh" <<EOF
run() {
  local name=\$1 start end
  shift
  start=\$EPOCHREALTIME; "\$@"; end=\$EPOCHREALTIME
  echo "\$name \$start \$end" >>"$PWD/$RESULTS/terminal.txt"
}
turn() {
  case \$1 in
    0) run vorka "$vorka" /h ff ;;
    1) run trivial "$trivial" ;;
    2) run vorka-musl "$vorka_musl" /h ff ;;
    3) run report-musl "$report_musl" /h ff ;;
  esac
}
for i in \$(seq $TERMINAL_RUNS); do
  for j in 0 1 2 3; do turn \$(((i + j) % 4)); done
done
/usr/bin/time -f '%M' -o "$PWD/$RESULTS/terminal-rss.txt" "$vorka" /h ff
count_writes() {
  strace -o "$PWD/$RESULTS/terminal-strace.txt" -e trace=write "$vorka" "\$@"
  echo "\$* \$(grep -c '^write(' "$PWD/$RESULTS/terminal-strace.txt")" >>"$PWD/$RESULTS/terminal-writes.txt"
}
count_writes /h ff
count_writes "/?"
count_writes -1
echo done >"$PWD/$RESULTS/terminal-done.txt"
EOF
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 24 "bash $PWD/$RESULTS/terminal-runs.sh"
for _ in $(seq 600); do
  [ -e "$RESULTS/terminal-done.txt" ] && break
  sleep 0.5
done
cleanup
trap - EXIT
[ -e "$RESULTS/terminal-done.txt" ] || { echo "the terminal runs did not finish" >&2; exit 1; }

echo "== a report drawn on a terminal with a 300 ms round trip"
python3 bench/slow_terminal.py 20 "$RESULTS/slow-terminal.txt" "$vorka" /h ff -- "$trivial"

echo "== long lists of switches through exec"
# The processor time of the child (user and system); the static C program
# given the same arguments shows what exec itself costs. The kernel takes at
# most about 6 MB of arguments and their pointers, which allows some 1.5 MB
# of "/b " but 2 MB of the longer switch "/binary ".
for list in "/b 1572864" "/binary 2097152"; do
  read -r word bytes <<<"$list"
  for program in vorka trivial; do
    "$BUILD/spawn_switches" 9 "$word" "$bytes" "$PWD/$BUILD/$program" \
      >"$RESULTS/switches-${word#/}-$bytes-$program.jsonl"
  done
done

echo "== the web page in headless Chromium"
# Debian's python3, which has Selenium; the script says why it skips (125).
if [ ! -f "$VORKA_WASM" ]; then
  echo "no WebAssembly build at $VORKA_WASM (cmake --preset wasm32-wasi && cmake --build --preset wasm32-wasi)" \
    >"$RESULTS/web-page-skip.txt"
else
  tools/make-web.sh "$VORKA_WASM" "$BUILD/web"
  status=0
  /usr/bin/python3 bench/web_page_bench.py --rounds "$WEB_ROUNDS" "$BUILD/web" "$RESULTS/web-page.json" \
    >"$RESULTS/web-page.txt" || status=$?
  cat "$RESULTS/web-page.txt"
  if [ "$status" = 125 ]; then
    sed -n 's/^SKIP: //p' "$RESULTS/web-page.txt" >"$RESULTS/web-page-skip.txt"
  elif [ "$status" != 0 ]; then
    exit "$status"
  fi
fi
if [ -s "$RESULTS/web-page-skip.txt" ]; then echo "skipped: $(cat "$RESULTS/web-page-skip.txt")"; fi

echo "== writing bench/RESULTS.md"
uptime >"$RESULTS/load-after.txt"
python3 bench/report.py "$RESULTS" >bench/RESULTS.md
cat bench/RESULTS.md
