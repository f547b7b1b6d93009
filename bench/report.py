#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Turns the measurements of tools/bench.sh into bench/RESULTS.md (stdout).

Reads from the results directory: hyperfine-*.json, musl-hyperfine-*.json
(vorka, the musl trivial program and the musl floor),
rss.txt, terminal.txt, terminal-rss.txt, terminal-writes.txt, sizes.txt, load.txt,
load-after.txt, settings.txt,
switches-*.jsonl and web-page.json (bench/web_page_bench.py) or, when the page
was not measured, web-page-skip.txt. Every figure is of a whole process, or
of the web page from keystroke to drawn report; ratios compare numbers of
the same run.
"""
import collections
import datetime
import glob
import json
import math
import os
import platform
import statistics
import sys
import textwrap

RESULTS = sys.argv[1]
TARGET_PROCESS_RATIO = 1.1
TARGET_RSS_KIB = 2048
TARGET_SWITCHES_MS = 50.0
TARGET_TERMINAL_RATIO = 1.10
# The standalone program, static on musl: against the trivial program built
# with musl, and in the terminal against the static glibc trivial program.
TARGET_MUSL_PROCESS_RATIO = 1.05
TARGET_MUSL_TERMINAL_RATIO = 1.00
# Against static musl programs that do the same work and no more: the floor
# (no terminal: nothing written, the same status) and one write of the same
# bytes (in the terminal). On a quiet machine.
TARGET_MUSL_SAME_WORK_RATIO = 1.02
SLOW_TERMINAL_ROUND_TRIP_MS = 300
# The web page: a keystroke's report drawn within one frame at 60 Hz at the
# 99th percentile, and at the median within 1.2 times the floor's (a page
# that only writes the same lines into a <pre>); the first report within
# 1 s on a slow link; what a server sends, gzip -9'd, as web.size allows.
TARGET_WEB_FRAME_MS = 1000 / 60
TARGET_WEB_FLOOR_RATIO = 1.2
TARGET_WEB_FIRST_REPORT_MS = 1000
WEB_SIZE_LIMIT_BYTES = 60000
WEB_NOT_SERVED = {"vorka-wasm.js", "vorka-node.mjs", "NOTICE.txt"}
# ROUNDS, RUNS_PER_ROUND and TERMINAL_RUNS of tools/bench.sh.
DEFAULT_SETTINGS = (16, 100, 100)


def path(name):
    return os.path.join(RESULTS, name)


def verdict(ok):
    return "met" if ok else "**missed**"


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def median_ms(values):
    return statistics.median(values) * 1e3


def hyperfine_rounds(pattern, baseline):
    """Median times of vorka and of the baseline (the base name of its
    program) over all rounds, the median of the rounds' ratios, the runs of
    each, the rounds, and the middle half of the rounds' ratios (how much a
    busy machine moved them). The ratio is taken within each round, whose
    commands run minutes apart at most: the machine's speed drifts between
    rounds."""
    times = collections.defaultdict(list)
    round_ratios = []
    for name in sorted(glob.glob(path(pattern))):
        round_times = {}
        for result in json.load(open(name))["results"]:
            key = os.path.basename(result["command"].split()[0])
            times[key] += result["times"]
            round_times[key] = result["times"]
        round_ratios.append(median_ms(round_times["vorka"]) / median_ms(round_times[baseline]))
    quartiles = statistics.quantiles(round_ratios, n=4) if len(round_ratios) > 1 else [
        round_ratios[0]] * 3
    return (median_ms(times["vorka"]), median_ms(times[baseline]), statistics.median(round_ratios),
            len(times["vorka"]), len(round_ratios), (quartiles[0], quartiles[2]))


def process_section(out):
    out.append("## The whole process\n")
    vorka, trivial, ratio, runs, rounds, _ = hyperfine_rounds("hyperfine-*.json", "trivial")
    ratio_ok = ratio <= TARGET_PROCESS_RATIO
    out.append("`build/vorka /h ff` with standard output not a terminal (so nothing is drawn) "
               "against a statically linked C program that only returns 0 (bench/trivial.c, "
               "linked as the program is: static-pie with the same canaries, tests/e2e/alike), "
               "hyperfine, %d runs each in %d rounds, each program going first in every other "
               "round:\n" % (runs, rounds))
    out.append("| Program | Median wall time ms |")
    out.append("|---|---:|")
    out.append("| vorka /h ff | %.3f |" % vorka)
    out.append("| trivial static C program | %.3f |" % trivial)
    out.append("")
    out.append("Ratio, the median of the rounds' ratios: %.3f (target at most %.1f): %s.\n" % (
        ratio, TARGET_PROCESS_RATIO, verdict(ratio_ok)))

    rss = collections.defaultdict(list)
    for line in open(path("rss.txt")):
        program, kib = line.split()
        rss[program].append(int(kib))
    terminal_rss = int(open(path("terminal-rss.txt")).read().split()[-1])
    peak = max(max(rss["vorka"]), terminal_rss)
    rss_ok = peak < TARGET_RSS_KIB
    out.append("Peak memory (maximum resident set, /usr/bin/time, largest of ten runs): vorka "
               "%d KiB without a terminal, %d KiB drawing in the terminal; the trivial program "
               "%d KiB. Target under %d KiB: %s.\n" % (max(rss["vorka"]), terminal_rss,
                                                      max(rss["trivial"]), TARGET_RSS_KIB,
                                                      verdict(rss_ok)))

    spans = collections.defaultdict(list)
    for line in open(path("terminal.txt")):
        program, start, end = line.split()
        spans[program].append(float(end) - float(start))
    terminal_ratio = median_ms(spans["vorka"]) / median_ms(spans["trivial"])
    terminal_ok = terminal_ratio <= TARGET_TERMINAL_RATIO
    writes = [line.rsplit(None, 1) for line in open(path("terminal-writes.txt"))]
    out.append("A report drawn in a tmux terminal (80x24), from start to exit (%d runs, started "
               "from bash, taking turns with the trivial program and the musl programs below): "
               "median %.2f ms; the trivial program in the same terminal %.2f ms. Ratio %.3f "
               "(target at most %.2f): %s. Writes to the "
               "terminal per run (strace, in the same terminal): %s.\n" % (
                   len(spans["vorka"]), median_ms(spans["vorka"]), median_ms(spans["trivial"]),
                   terminal_ratio, TARGET_TERMINAL_RATIO, verdict(terminal_ok),
                   ", ".join("%s for `vorka %s`" % (count, args) for args, count in writes)))

    slow = {"vorka": [], "trivial": []}
    for line in open(path("slow-terminal.txt")):
        program, seconds = line.split()
        slow[program].append(float(seconds))
    extra_ms = median_ms(slow["vorka"]) - median_ms(slow["trivial"])
    slow_ok = extra_ms < SLOW_TERMINAL_ROUND_TRIP_MS / 2
    out.append("On a pseudo-terminal that answers any query after a round trip of %d ms "
               "(bench/slow_terminal.py, %d runs each, started from Python): vorka median %.2f ms, "
               "the trivial program %.2f ms; vorka costs %.2f ms more, so no round trip: %s.\n" % (
                   SLOW_TERMINAL_ROUND_TRIP_MS, len(slow["vorka"]), median_ms(slow["vorka"]),
                   median_ms(slow["trivial"]), extra_ms, verdict(slow_ok)))

    # The standalone program, static on musl, beside the static glibc build.
    musl_vorka, musl_trivial, musl_ratio, musl_runs, musl_rounds, _ = hyperfine_rounds(
        "musl-hyperfine-*.json", "trivial-musl")
    musl_ratio_ok = musl_ratio <= TARGET_MUSL_PROCESS_RATIO
    musl_terminal_ratio = median_ms(spans["vorka-musl"]) / median_ms(spans["trivial"])
    musl_terminal_ok = musl_terminal_ratio <= TARGET_MUSL_TERMINAL_RATIO
    # Against the musl programs that do the same and no more: the floor
    # without a terminal, one write of the same bytes in the terminal.
    _, floor, floor_ratio, _, _, floor_spread = hyperfine_rounds("musl-hyperfine-*.json",
                                                                 "floor-musl")
    floor_ok = floor_ratio <= TARGET_MUSL_SAME_WORK_RATIO
    report_once_ratio = median_ms(spans["vorka-musl"]) / median_ms(spans["report-musl"])
    # Each turn runs both: the middle half of the turns' own ratios.
    turn_ratios = [a / b for a, b in zip(spans["vorka-musl"], spans["report-musl"])]
    report_once_spread = statistics.quantiles(turn_ratios, n=4)[::2]
    report_once_ok = report_once_ratio <= TARGET_MUSL_SAME_WORK_RATIO
    # Lines "build-folder/program bytes".
    sizes = {name: int(value) for name, value in (line.split() for line in open(path("sizes.txt")))}

    def size_of(build, program):
        return "{:,}".format(sizes[build + "/" + program])

    out.append("### The standalone program: static on musl\n")
    out.append("The release's Linux program, built on musl (build-bench-musl/, "
               "cmake/toolchain-linux-musl-x86_64.cmake), beside the static glibc build "
               "measured above. Without a terminal: hyperfine, %d runs each in %d rounds, against "
               "bench/trivial.c built statically with the same C library, and against the floor, "
               "a static musl program that does what vorka does there (writes nothing, ends with "
               "status 255), in the same rounds as the glibc pair; each linked as the program is, "
               "with its toolchain file, static-pie with the same canaries (tests/e2e/alike). In "
               "the tmux terminal: the same "
               "%d turns as above, against the static glibc trivial program, and against a static "
               "musl program that writes the bytes vorka writes for `/h ff` on an 80x24 terminal "
               "in one write (tests/e2e/same_output.py records them).\n"
               % (musl_runs, musl_rounds, len(spans["vorka-musl"])))
    out.append("| | static glibc | static musl |")
    out.append("|---|---:|---:|")
    out.append("| program file, bytes | %s | %s |" % (size_of("build-bench", "vorka"),
                                                     size_of("build-bench-musl", "vorka")))
    out.append("| trivial C program file, bytes | %s | %s |" % (size_of("build-bench", "trivial"),
                                                             size_of("build-bench", "trivial-musl")))
    out.append("| vorka /h ff, no terminal, median ms | %.3f | %.3f |" % (vorka, musl_vorka))
    out.append("| trivial C program of the same C library, median ms | %.3f | %.3f |" % (
        trivial, musl_trivial))
    out.append("| ratio, median of the rounds' ratios | %.3f | %.3f |" % (ratio, musl_ratio))
    out.append("| the floor: a musl program that writes nothing, status 255, median ms | | %.3f |"
               % floor)
    out.append("| ratio to the floor, median of the rounds' ratios (middle half of them) | | "
               "%.3f (%.3f-%.3f) |" % ((floor_ratio,) + floor_spread))
    out.append("| report in the tmux terminal, median ms | %.2f | %.2f |" % (
        median_ms(spans["vorka"]), median_ms(spans["vorka-musl"])))
    out.append("| ratio to the static glibc trivial program in the same terminal | %.3f | %.3f |" % (
        terminal_ratio, musl_terminal_ratio))
    out.append("| a musl program writing the same bytes once, in the terminal, median ms | | %.2f |"
               % median_ms(spans["report-musl"]))
    out.append("| ratio to it (middle half of the turns' ratios) | | %.3f (%.3f-%.3f) |"
               % ((report_once_ratio,) + tuple(report_once_spread)))
    out.append("| peak memory without a terminal, KiB | %d | %d |" % (max(rss["vorka"]),
                                                                   max(rss["vorka-musl"])))
    out.append("")
    out.append("Targets for the musl program: at most %.2f times the musl trivial program without a "
               "terminal, %.3f: %s; at most %.2f times the glibc trivial program in the terminal, "
               "%.3f: %s.\n" % (TARGET_MUSL_PROCESS_RATIO, musl_ratio, verdict(musl_ratio_ok),
                                TARGET_MUSL_TERMINAL_RATIO, musl_terminal_ratio,
                                verdict(musl_terminal_ok)))
    out.append("Against the musl programs that do the same work and no more: at most %.2f times the "
               "floor without a terminal, %.3f: %s; at most %.2f times the program writing the same "
               "bytes once in the terminal, %.3f: %s.\n" % (
                   TARGET_MUSL_SAME_WORK_RATIO, floor_ratio, verdict(floor_ok),
                   TARGET_MUSL_SAME_WORK_RATIO, report_once_ratio, verdict(report_once_ok)))
    return (ratio_ok, rss_ok, terminal_ok, slow_ok, musl_ratio_ok, musl_terminal_ok, floor_ok,
            report_once_ok)


def switches_section(out):
    """The table, and whether 2 MiB of switches took the process less than
    TARGET_SWITCHES_MS of processor time (None when not measured)."""
    out.append("## Long lists of switches through exec\n")
    out.append("Processor time of the process (user + system, median of nine runs), spawned with "
               "the list as its arguments; the trivial program given the same list shows the "
               "kernel's own cost of passing it. The kernel takes about 6 MB of arguments and "
               "their pointers, so 2 MiB of switches are passed as \"/binary\" (a switch like "
               "\"/b\") and \"/b\" itself up to 1.5 MiB.\n")
    out.append("| Arguments | vorka ms | trivial ms | vorka's own ms |")
    out.append("|---|---:|---:|---:|")
    two_mib_ms = None
    for name in sorted(glob.glob(path("switches-*-vorka.jsonl"))):
        rows = {}
        for program in ("vorka", "trivial"):
            runs = [json.loads(line) for line in open(name.replace("-vorka.", "-%s." % program))]
            rows[program] = statistics.median(r["user_ms"] + r["system_ms"] for r in runs)
            count = runs[0]["arguments"]
        label = os.path.basename(name)[len("switches-"):-len("-vorka.jsonl")]
        word, size = label.rsplit("-", 1)
        out.append("| %d x \"/%s\" (%.2f MiB) | %.1f | %.1f | %.1f |" % (
            count, word, int(size) / 1048576, rows["vorka"], rows["trivial"],
            rows["vorka"] - rows["trivial"]))
        if int(size) == 2 * 1048576:
            two_mib_ms = rows["vorka"]
    out.append("")
    if two_mib_ms is None:
        return None
    ok = two_mib_ms < TARGET_SWITCHES_MS
    out.append("Target: 2 MiB of switches in under %.0f ms of the process's processor time, "
               "exec's copying of them included: %.1f ms, %s.\n"
               % (TARGET_SWITCHES_MS, two_mib_ms, verdict(ok)))
    return ok


def percentile(values, share):
    """Nearest rank: the smallest value with SHARE of them at or below it."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(len(ordered) * share) - 1)]


def shown_tail(tail):
    if len(tail) < 20:
        return "`%s`" % tail
    return "`%s...%s` (%d characters)" % (tail[:6], tail[-8:], len(tail))


def web_section(out):
    """The page's figures, against its floor; None when it was not
    measured, else whether each of its targets is met."""
    out.append("## The web page in headless Chromium\n")
    if not os.path.exists(path("web-page.json")):
        reason = open(path("web-page-skip.txt")).read().strip() if os.path.exists(
            path("web-page-skip.txt")) else "not run"
        out.append("Not measured: %s.\n" % reason)
        return None
    data = json.load(open(path("web-page.json")))
    shared = float(data["load"][0].split()[0]) >= 1
    out.append(
        "bench/web_page_bench.py, Chromium %s (`--headless=new --no-sandbox`, a profile of "
        "its own), the page of tools/make-web.sh around build-wasm32-wasi/vorka.wasm, and its "
        "floor, a page that runs the same module on the same 80x25 screen buffer and writes "
        "the screen's rows into a `<pre>` and nothing else (bench/web_floor/); load average "
        "before: %s; after: %s%s. The two pages take turns, a load each, %s per source; each "
        "load is warmed up by one typed tail, then these tails are typed key by key, each key "
        "%d-%d ms after the one before it is drawn, and the field emptied by Ctrl+A and "
        "Backspace (timed too) before the next: %s. From the input event's time stamp to the "
        "animation frame that paints the run's report (both pages keep "
        "`window.vorkaTimings`):\n" % (
            data.get("browser", "?"), data["load"][0], data["load"][1],
            " (the machine was shared: other work ran beside it)" if shared else "",
            "once" if data["rounds"] == 1 else "%d times" % data["rounds"],
            data["pause_ms"][0], data["pause_ms"][1],
            ", ".join(shown_tail(tail) for tail in data["tails"])))
    out.append("| Page | Keystrokes | to module done, median ms | to drawn, median ms | p90 "
               "| p99 | max | within %.1f ms | idle frame interval, median ms |"
               % TARGET_WEB_FRAME_MS)
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    drawn_of = {"page": [], "floor": []}
    rows = [("page disk", "the page, from disk"), ("floor disk", "the floor, from disk"),
            ("page server", "the page, from 127.0.0.1"), ("floor server", "the floor, from 127.0.0.1")]
    for key, name in rows + [("page", "the page, all"), ("floor", "the floor, all")]:
        if key in drawn_of:
            keystrokes = [t for where, load_data in data["loads"].items() if where.startswith(key + " ")
                          for t in load_data["keystrokes"]]
            intervals = [i for where, load_data in data["loads"].items() if where.startswith(key + " ")
                         for i in load_data["frame_intervals"]]
        else:
            keystrokes = data["loads"][key]["keystrokes"]
            intervals = data["loads"][key]["frame_intervals"]
        drawn = [t["drawn"] for t in keystrokes]
        if key in drawn_of:
            drawn_of[key] = drawn
        out.append("| %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f %% | %.1f |" % (
            name, len(drawn), statistics.median(t["ran"] for t in keystrokes),
            statistics.median(drawn), percentile(drawn, 0.9), percentile(drawn, 0.99), max(drawn),
            100 * sum(d <= TARGET_WEB_FRAME_MS for d in drawn) / len(drawn),
            statistics.median(intervals)))
    page_p99 = percentile(drawn_of["page"], 0.99)
    page_median, floor_median = (statistics.median(drawn_of[key]) for key in ("page", "floor"))
    frame_ok = page_p99 <= TARGET_WEB_FRAME_MS
    floor_ok = page_median <= TARGET_WEB_FLOOR_RATIO * floor_median
    out.append("")
    out.append("Targets: the report drawn within one frame (%.1f ms) of the keystroke at the 99th "
               "percentile of all %d of the page's keystrokes: %.1f ms, %s; at the median within "
               "%.1f times the floor's: %.1f ms against %.1f ms (%.2f times), %s." % (
                   TARGET_WEB_FRAME_MS, len(drawn_of["page"]), page_p99, verdict(frame_ok),
                   TARGET_WEB_FLOOR_RATIO, page_median, floor_median,
                   page_median / floor_median if floor_median else float("inf"), verdict(floor_ok)))
    link = data["link"]
    out.append("")
    out.append("A first visit on a slow link as Chromium emulates it (%.1f Mbit/s each way, %d ms "
               "of latency; a server of its own, which compresses what it sends), %d times each, "
               "taking turns: from the start of the load to the frame that paints the first "
               "report, and the bytes the server sent, the service worker's copies included:\n" % (
                   link["download_throughput"] * 8 / 1e6, link["latency"],
                   len(data["first_report"]["page"])))
    out.append("| Page | first report, median ms | slowest ms | bytes sent |")
    out.append("|---|---:|---:|---:|")
    for key, name in (("page", "the page"), ("floor", "the floor")):
        loads = data["first_report"][key]
        out.append("| %s | %.0f | %.0f | %s |" % (
            name, statistics.median(d for d, _ in loads), max(d for d, _ in loads),
            format(max(sent for _, sent in loads), ",")))
    first = statistics.median(d for d, _ in data["first_report"]["page"])
    link_ok = first <= TARGET_WEB_FIRST_REPORT_MS
    out.append("")
    out.append("Target: the first report within %.0f s on that link: %.0f ms, %s." % (
        TARGET_WEB_FIRST_REPORT_MS / 1000, first, verdict(link_ok)))
    sizes = data["compressed_bytes"]
    total = sum(sizes.values())
    served = sum(size for name, size in sizes.items() if name not in WEB_NOT_SERVED)
    size_ok = served <= WEB_SIZE_LIMIT_BYTES
    out.append("")
    out.append("The page's files, each compressed by gzip -9: what a browser reads from a server "
               "(all but %s) %s bytes, at most %s allowed (web.size), %s; the whole folder, both "
               "forms of the module counted, %s bytes.\n" % (
                   ", ".join(sorted(WEB_NOT_SERVED)), format(served, ","),
                   format(WEB_SIZE_LIMIT_BYTES, ","), verdict(size_ok), format(total, ",")))
    return frame_ok, floor_ok, link_ok, size_ok


def load(name):
    return open(path(name)).read().strip().split("load average:")[-1].strip()


def settings_line():
    """The run's rounds and runs, and the script's defaults when the run
    was given others."""
    rounds, runs, terminal_runs = (int(n) for n in open(path("settings.txt")).read().split())
    line = ("Settings: ROUNDS=%d, RUNS_PER_ROUND=%d, TERMINAL_RUNS=%d"
            % (rounds, runs, terminal_runs))
    if (rounds, runs, terminal_runs) != DEFAULT_SETTINGS:
        line += " (tools/bench.sh's defaults: %d, %d and %d)" % DEFAULT_SETTINGS
    return line + ".\n"


def main():
    out = ["# Benchmark results\n",
           "Written by `tools/bench.sh` on %s: %s, %d processors; load average before the run: "
           "%s; after it: %s.\n" % (
               datetime.date.today().isoformat(), cpu_model(), os.cpu_count() or 0,
               load("load.txt"), load("load-after.txt")),
           settings_line()]
    (ratio_ok, rss_ok, terminal_ok, slow_ok, musl_ratio_ok, musl_terminal_ok, floor_ok,
     report_once_ok) = process_section(out)
    switches_ok = switches_section(out)
    web_ok = web_section(out)
    out.append("## Targets\n")
    out.append("| Target | Result |")
    out.append("|---|---|")
    out.append("| whole process within %.1f times the trivial program | %s |" % (TARGET_PROCESS_RATIO, verdict(ratio_ok)))
    out.append("| peak memory under 2 MiB | %s |" % verdict(rss_ok))
    out.append("| a report in a tmux terminal within %.2f times the trivial program | %s |" % (TARGET_TERMINAL_RATIO, verdict(terminal_ok)))
    out.append("| no round trip on a slow terminal | %s |" % verdict(slow_ok))
    out.append("| the musl program within %.2f times the musl trivial program | %s |" % (TARGET_MUSL_PROCESS_RATIO, verdict(musl_ratio_ok)))
    out.append("| the musl program's report in a tmux terminal within %.2f times the glibc trivial program | %s |" % (TARGET_MUSL_TERMINAL_RATIO, verdict(musl_terminal_ok)))
    out.append("| the musl program without a terminal within %.2f times the musl floor | %s |" % (TARGET_MUSL_SAME_WORK_RATIO, verdict(floor_ok)))
    out.append("| the musl program's report in a tmux terminal within %.2f times a musl program writing the same bytes once | %s |" % (TARGET_MUSL_SAME_WORK_RATIO, verdict(report_once_ok)))
    if switches_ok is not None:
        out.append("| 2 MiB of switches through exec in under %.0f ms | %s |" % (TARGET_SWITCHES_MS, verdict(switches_ok)))
    if web_ok is not None:
        frame_ok, floor_ok, link_ok, size_ok = web_ok
        out.append("| the web page's report drawn within one frame of the keystroke (99th percentile) | %s |" % verdict(frame_ok))
        out.append("| the web page's keystroke to drawn report within %.1f times its floor's (median) | %s |" % (TARGET_WEB_FLOOR_RATIO, verdict(floor_ok)))
        out.append("| the web page's first report within %.0f s on a link of 1.6 Mbit/s and 150 ms | %s |" % (TARGET_WEB_FIRST_REPORT_MS / 1000, verdict(link_ok)))
        out.append("| what a server sends for the web page at most %s bytes compressed | %s |" % (format(WEB_SIZE_LIMIT_BYTES, ","), verdict(size_ok)))
    print(wrapped("\n".join(out)))


def wrapped(text):
    """The prose wrapped at 79 columns, tables and headings as they are:
    the file is part of the sources, whose lines are kept short."""
    lines, in_code = [], False
    for line in text.split("\n"):
        if line.startswith("```"):
            in_code = not in_code
        if len(line) > 79 and not in_code and not line.startswith(("|", "#")):
            lines += textwrap.wrap(line, 79, break_long_words=False, break_on_hyphens=False)
        else:
            lines.append(line)
    return "\n".join(lines)


if __name__ == "__main__":
    main()
