#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Times the web page (tools/make-web.sh) in headless Chromium: from a
keystroke in the command-tail field to the animation frame that draws the
run's report (window.vorkaTimings, which web/vorka.js keeps), opened from
disk and from a web server of its own on 127.0.0.1. Each load is warmed up
by one typed tail; then the tails of the table are typed key by key, each
key after the one before it is drawn and a pause that falls anywhere in a
frame, and the field is emptied (Ctrl+A, then Backspace, a keystroke
timed too) before the next. Also sums the page's files, each compressed by
gzip -9 (as tests/e2e/web_size_test.py counts them).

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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import terminal_harness as harness  # noqa: E402  pylint: disable=wrong-import-position
from web_browser import WAIT_SECONDS, Page, missing_page, serve  # noqa: E402  pylint: disable=wrong-import-position

TAILS = ["/h ff", "-2147483648", "&HFFFFFFFF", "/b 1010", "/o 777", "0x7fffffff", "/?",
         "/h " + "0" * 100 + "7fffffff"]
WARM_UP = "/d 12345"
FRAME_MS = 1000 / 60
# The pause after a key is drawn, before the next: ms, from a fixed seed.
PAUSE_MS = (20, 80)
MARKER = ".vorka-output"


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


def press(page, key, control=False):
    """KEY through chromedriver, as a real keystroke; with Ctrl held if
    CONTROL."""
    from selenium.webdriver.common.action_chains import ActionChains  # pylint: disable=import-outside-toplevel
    from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel
    chain = ActionChains(page.driver)
    if control:
        chain.key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL)
    else:
        chain.send_keys(key)
    chain.perform()


def type_tail(page, tail, last_run, pauses, timings):
    """Types TAIL into the empty field key by key, then empties it; appends
    each keystroke's timing. Returns the last run's number."""
    from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel
    for n, key in enumerate(tail):
        last_run = keystroke(page, key, tail[:n + 1], last_run, pauses, timings)
    # Ctrl+A selects and edits nothing; the Backspace after it is timed.
    press(page, "a", control=True)
    return keystroke(page, Keys.BACKSPACE, "", last_run, pauses, timings)


def keystroke(page, key, tail, last_run, pauses, timings):
    """Presses KEY after a pause and waits until TAIL, which it makes, is
    drawn; appends the timing and returns the run's number."""
    time.sleep(pauses.uniform(*PAUSE_MS) / 1000)
    press(page, key)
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


def measure(page, base, rounds, pauses):
    """The keystrokes' timings and the idle frame intervals of one load."""
    page.driver.get("about:blank")
    page.driver.get(base)
    last_run = page.wait_for_tail("")["run"]
    intervals = frame_intervals(page)
    last_run = type_tail(page, WARM_UP, last_run, pauses, [])
    timings = []
    for _ in range(rounds):
        for tail in TAILS:
            last_run = type_tail(page, tail, last_run, pauses, timings)
    return {"keystrokes": timings, "frame_intervals": intervals}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=2, help="times the table is typed per load")
    parser.add_argument("folder")
    parser.add_argument("output")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    missing = missing_page(folder)
    if missing:
        return harness.skip(missing)
    harness.exit_on_signals()
    with open("/proc/loadavg", encoding="ascii") as f:
        load_before = " ".join(f.read().split()[:3])
    work = tempfile.mkdtemp(prefix="vorka-web-bench-")
    server = serve(folder)
    page = None
    results = {"tails": TAILS, "rounds": args.rounds, "pause_ms": PAUSE_MS,
               "compressed_bytes": compressed_sizes(folder), "loads": {}}
    try:
        page = Page(work)
        pauses = random.Random(1)
        disk = "file://" + urllib.parse.quote(os.path.join(folder, "index.html"))
        served = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        for base, where in ((disk, "disk"), (served, "server")):
            results["loads"][where] = measure(page, base, args.rounds, pauses)
        results["browser"] = page.driver.capabilities.get("browserVersion")
    finally:
        if page:
            page.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    with open("/proc/loadavg", encoding="ascii") as f:
        results["load"] = [load_before, " ".join(f.read().split()[:3])]
    with open(args.output, "w", encoding="utf-8") as f:
        json.dump(results, f, indent=1)
    for where, load in results["loads"].items():
        drawn = sorted(t["drawn"] for t in load["keystrokes"])
        print("%s: %d keystrokes, keystroke to drawn median %.1f ms, max %.1f ms, %.0f %% within "
              "%.1f ms" % (where, len(drawn), drawn[len(drawn) // 2], drawn[-1],
                           100 * sum(d <= FRAME_MS for d in drawn) / len(drawn), FRAME_MS))
    print("compressed: %.1f KiB" % (sum(results["compressed_bytes"].values()) / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
