#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Times the web page (tools/make-web.sh) in headless Chromium against its
floor, a page that runs the same module and writes the screen's rows into a
<pre> and nothing else (bench/web_floor/, put beside the page in a copy of
its folder):

- keystroke to drawn report: from the input event's time stamp to the
  animation frame that paints the run's report (window.vorkaTimings, which
  both pages keep), opened from disk and from a web server of its own on
  127.0.0.1. The two pages take turns, a load each, ROUNDS times per
  source; each load is warmed up by one typed tail, then the tails of the
  table are typed key by key, each key after the one before it is drawn
  and a pause that falls anywhere in a frame, and the field is emptied
  (Ctrl+A, then Backspace, a keystroke timed too) before the next;
- the first report on a slow link (1.6 Mbit/s each way, 150 ms of latency,
  as Chromium emulates it): from the start of a first visit, nothing kept,
  to the frame that paints the first report (window.vorkaFirstDrawn),
  LINK_LOADS times each, taking turns; with the bytes the server sent, as
  it sends them, compressed;
- the page's files, each compressed by gzip -9 (as tests/e2e/web_size_test.py
  counts them).

Usage: web_page_bench.py [--rounds N] PAGE_FOLDER OUTPUT_JSON
Run with Debian's python3, which has python3-selenium.
Exit status: 0 measured, 1 failed, 125 skipped (no chromium, chromedriver or
Selenium, or no page in PAGE_FOLDER).
"""
import argparse
import gzip
import json
import os
import random
import shutil
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import terminal_harness as harness  # noqa: E402  pylint: disable=wrong-import-position
from web_browser import WAIT_SECONDS, Page, missing_page, serve, stop  # noqa: E402  pylint: disable=wrong-import-position

TAILS = ["/h ff", "-2147483648", "&HFFFFFFFF", "/b 1010", "/o 777", "0x7fffffff", "/?",
         "/h " + "0" * 100 + "7fffffff"]
WARM_UP = "/d 12345"
FRAME_MS = 1000 / 60
# The pause after a key is drawn, before the next: ms, from a fixed seed.
PAUSE_MS = (20, 80)
MARKER = ".vorka-output"
PAGES = {"page": "index.html", "floor": "floor.html"}
# The slow link: 1.6 Mbit/s each way, in bytes per second, and its latency.
LINK = {"latency": 150, "download_throughput": 200000, "upload_throughput": 200000}
LINK_LOADS = 5


def compressed_sizes(folder):
    """Each file of the page gzip -9'd, as web_size_test.py counts them."""
    sizes = {}
    for name in sorted(os.listdir(folder)):
        file = os.path.join(folder, name)
        if name != MARKER and os.path.isfile(file):
            with open(file, "rb") as f:
                sizes[name] = len(gzip.compress(f.read(), compresslevel=9, mtime=0))
    return sizes


def wait_for_timing(page, tail, after_run):
    """The timing of the first run of TAIL after run number AFTER_RUN."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        timing = page.run("const t = window.vorkaTimings || [];"
                          "return t.find(e => e.run > arguments[0] && e.tail === arguments[1])"
                          " || null", after_run, tail)
        if timing:
            return timing
        time.sleep(0.002)
    raise AssertionError("no drawn run of %r within %d s" % (tail, WAIT_SECONDS))


def type_tail(page, tail, last_run, pauses, timings):
    """Types TAIL into the empty field key by key, then empties it; appends
    each keystroke's timing. Returns the last run's number."""
    from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel
    for n, key in enumerate(tail):
        last_run = keystroke(page, key, tail[:n + 1], last_run, pauses, timings)
    # Ctrl+A selects and edits nothing; the Backspace after it is timed.
    page.keys("a", control=True)
    return keystroke(page, Keys.BACKSPACE, "", last_run, pauses, timings)


def keystroke(page, key, tail, last_run, pauses, timings):
    """Presses KEY after a pause and waits until TAIL, which it makes, is
    drawn; appends the timing and returns the run's number."""
    time.sleep(pauses.uniform(*PAUSE_MS) / 1000)
    page.keys(key)
    timing = wait_for_timing(page, tail, last_run)
    timings.append(timing)
    return timing["run"]


def frame_intervals(page, count=120):
    """The ms between COUNT animation frames of the idle page: the browser's
    own pace, which no keystroke can beat."""
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1], times = [];
        const frame = (t) => { times.push(t); if (times.length <= arguments[0]) requestAnimationFrame(frame);
                               else done(times.slice(1).map((t, i) => t - times[i])); };
        requestAnimationFrame(frame);""", count)


def measure(page, address, pauses):
    """The keystrokes' timings and the idle frame intervals of one load."""
    page.driver.get("about:blank")
    page.driver.get(address)
    last_run = page.wait_for_tail("")["run"]
    intervals = frame_intervals(page)
    last_run = type_tail(page, WARM_UP, last_run, pauses, [])
    timings = []
    for tail in TAILS:
        last_run = type_tail(page, tail, last_run, pauses, timings)
    return timings, intervals


def first_report(page, folder, name):
    """A first visit on the slow link: ms to the first report's frame, and
    the bytes the server sent for it (the service worker's copies too)."""
    server = serve(folder)
    try:
        page.driver.get("about:blank")
        page.driver.set_network_conditions(offline=False, **LINK)
        page.driver.get("http://127.0.0.1:%d/%s#/h%%20ff" % (server.server_address[1], PAGES[name]))
        deadline = harness.Deadline(WAIT_SECONDS)
        while page.run("return window.vorkaFirstDrawn === undefined"):
            if deadline.passed():
                raise AssertionError("no report on the slow link within %d s" % WAIT_SECONDS)
            time.sleep(0.01)
        drawn = page.run("return window.vorkaFirstDrawn")
        # What the service worker then asks for comes with the first visit.
        time.sleep(3)
        return drawn, sum(size for _, size in server.sent)
    finally:
        page.driver.delete_network_conditions()
        stop(server)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=2,
                        help="loads of each page per source, taking turns")
    parser.add_argument("folder")
    parser.add_argument("output")
    args = parser.parse_args()
    page_folder = os.path.abspath(args.folder)
    missing = missing_page(page_folder)
    if missing:
        return harness.skip(missing)
    harness.exit_on_signals()
    with open("/proc/loadavg", encoding="ascii") as f:
        load_before = " ".join(f.read().split()[:3])
    work = tempfile.mkdtemp(prefix="vorka-web-bench-")
    # The page's folder with the floor beside it.
    folder = os.path.join(work, "pages")
    shutil.copytree(page_folder, folder)
    for name in os.listdir(os.path.join(HERE, "web_floor")):
        shutil.copy(os.path.join(HERE, "web_floor", name), folder)
    server = serve(folder)
    page = None
    results = {"tails": TAILS, "rounds": args.rounds, "pause_ms": PAUSE_MS, "link": LINK,
               "compressed_bytes": compressed_sizes(page_folder), "loads": {}, "first_report": {}}
    try:
        page = Page(work)
        pauses = random.Random(1)
        for where in ("disk", "server"):
            for name in PAGES:
                results["loads"]["%s %s" % (name, where)] = {"keystrokes": [], "frame_intervals": []}
            for _ in range(args.rounds):
                for name, file in PAGES.items():
                    address = ("file://" + urllib.parse.quote(os.path.join(folder, file)) if where == "disk"
                               else "http://127.0.0.1:%d/%s" % (server.server_address[1], file))
                    timings, intervals = measure(page, address, pauses)
                    load = results["loads"]["%s %s" % (name, where)]
                    load["keystrokes"] += timings
                    load["frame_intervals"] += intervals
        for name in PAGES:
            results["first_report"][name] = []
        for _ in range(LINK_LOADS):
            for name in PAGES:
                results["first_report"][name].append(first_report(page, folder, name))
        results["browser"] = page.driver.capabilities.get("browserVersion")
    finally:
        if page:
            page.close()
        stop(server)
        shutil.rmtree(work, ignore_errors=True)
    with open("/proc/loadavg", encoding="ascii") as f:
        results["load"] = [load_before, " ".join(f.read().split()[:3])]
    with open(args.output, "w", encoding="utf-8") as f:
        json.dump(results, f, indent=1)
    for where, load in results["loads"].items():
        drawn = sorted(t["drawn"] for t in load["keystrokes"])
        print("%s: %d keystrokes, keystroke to drawn median %.1f ms, p90 %.1f, p99 %.1f, max %.1f, "
              "%.0f %% within %.1f ms" % (
                  where, len(drawn), drawn[len(drawn) // 2], drawn[int(0.9 * (len(drawn) - 1))],
                  drawn[int(0.99 * (len(drawn) - 1))], drawn[-1],
                  100 * sum(d <= FRAME_MS for d in drawn) / len(drawn), FRAME_MS))
    for name, loads in results["first_report"].items():
        print("%s on the slow link: first report after %s ms, %s bytes sent" % (
            name, ", ".join("%.0f" % drawn for drawn, _ in loads),
            ", ".join(str(sent) for _, sent in loads)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
