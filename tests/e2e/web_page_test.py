#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The web page (tools/make-web.sh) in headless Chromium, driven by
chromedriver through Selenium, opened from disk and from a web server:

- each command tail of the table, given in the address and typed into the
  field (which has the keyboard on load): the console's lines, read from
  the emulator's buffer (window.vorkaScreen) and from the page's text
  region, against the program's texts (tests/expected/); the exit status
  shown; the address after typing; a change of the address runs again;
- the program's own colours, grey on black, on the banner and a report line;
- from disk the module comes from vorka-wasm.js, from the server as
  vorka.wasm, and nothing is asked of any other place;
- the keyboard passes through the console and on; on a phone's narrow
  screen the console keeps its 80 columns and scrolls sideways;
- a page whose module cannot be read says so.

Screenshots go to the evidence folder, and with SCREENSHOTS also there,
in place of the last run's. Run with Debian's python3, which has
python3-selenium.

Usage: web_page_test.py PAGE_FOLDER [SCREENSHOTS]
       web_page_test.py --tails   (the tails the checks run, one a line)
Exit status: 0 passed, 1 failed, 125 skipped (no chromium, chromedriver or
Selenium, or no page in PAGE_FOLDER).
"""
import os
import shutil
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from expected_texts import help_screen, report
from web_browser import WAIT_SECONDS, Handler, Page, missing_page, serve

PROGRAM_COLOURS = "7/0"

# (tail, the console's lines, exit status)
REPORT_FF = report("11111111", "377", " 255", "FF", " 2")
REPORT_5 = report("101", "5", " 5", "5", " 1")
REPORT_MINUS_5 = report("1" * 29 + "011", "37777777773", "-5", "FFFFFFFB", " 2")
# A digit that octal lacks ends the value: nothing is read, 0.
REPORT_OCTAL_9 = report("0", "0", " 0", "0", " 1")
CASES = {
    "/h ff": (REPORT_FF, 255),
    "5": (REPORT_5, 5),
    "-5": (REPORT_MINUS_5, 251),
    "": (help_screen(), 0),
    "/?": (help_screen(), 0),
    "/o 9": (REPORT_OCTAL_9, 0),
}
# The address as a link or a person writes it: blanks raw or escaped.
ADDRESS_CASES = [("#/h ff", "/h ff"), ("#/h%20ff", "/h ff"), ("#5", "5"), ("#-5", "-5"),
                 ("", ""), ("#/?", "/?"), ("#/o%209", "/o 9")]
TYPED_CASES = ["/h ff", "-5", "/o 9"]


def all_tails():
    """Every tail a run of the page sees, the prefixes of typed ones too."""
    tails = set(CASES)
    for tail in TYPED_CASES:
        tails.update(tail[:n] for n in range(len(tail) + 1))
    return sorted(tails)


def screen_faults(page, shown, tail):
    lines, status = CASES[tail]
    faults = []
    if shown["lines"] != lines:
        faults.append("console's lines:\n  expected %r\n  got      %r" % (lines, shown["lines"]))
    text = page.run("return document.getElementById('screen-text').textContent")
    if text.split("\n") != lines:
        faults.append("text region:\n  expected %r\n  got      %r" % (lines, text.split("\n")))
    if shown["status"] != status:
        faults.append("the run's status %r, expected %d" % (shown["status"], status))
    status_text = page.run("return document.getElementById('status').textContent")
    if status_text != str(status):
        faults.append("status shown %r, expected %r" % (status_text, str(status)))
    field = page.run("return document.getElementById('tail').value")
    if field != tail:
        faults.append("the field holds %r, expected %r" % (field, tail))
    # The banner and the third line (a report line, or the usage's first):
    # every glyph in the program's grey on black.
    for row in (0, 2):
        for x, (ch, colours) in enumerate(zip(shown["rows"][row]["text"], shown["rows"][row]["colours"])):
            if ch != " " and colours != PROGRAM_COLOURS:
                faults.append("row %d column %d: %r in %s, expected %s" % (row, x, ch, colours,
                                                                          PROGRAM_COLOURS))
                break
    return faults


def address_case(page, base, fragment, tail, evidence):
    page.driver.get("about:blank")
    page.driver.get(base + fragment)
    shown = page.wait_for_tail(tail)
    faults = screen_faults(page, shown, tail)
    focused = page.run("return document.activeElement && document.activeElement.id")
    if focused != "tail":
        faults.append("the keyboard is on %r after loading, not on the field" % focused)
    name = "address-%s.png" % (urllib.parse.quote(tail, safe="") or "empty")
    page.driver.save_screenshot(os.path.join(evidence, name))
    return faults


def typed_case(page, base, tail, evidence):
    from selenium.webdriver.common.action_chains import ActionChains
    page.driver.get("about:blank")
    page.driver.get(base)
    first = page.wait_for_tail("")
    history = page.run("return history.length")
    # Typed where the keyboard is: the field, if it has it on load.
    ActionChains(page.driver).send_keys(tail).perform()
    shown = page.wait_for_tail(tail, first["run"])
    faults = screen_faults(page, shown, tail)
    fragment = page.run("return location.hash")
    if urllib.parse.unquote(fragment[1:]) != tail:
        faults.append("the address ends %r after typing %r" % (fragment, tail))
    length = page.run("return history.length")
    if length != history:
        faults.append("typing added %d entries to the history" % (length - history))
    page.driver.save_screenshot(os.path.join(evidence, "typed-%s.png" % urllib.parse.quote(tail, safe="")))
    return faults


def hash_change_case(page, base):
    page.driver.get(base + "#5")
    shown = page.wait_for_tail("5")
    page.run("location.hash = '#-5'")
    return screen_faults(page, page.wait_for_tail("-5", shown["run"]), "-5")


def resources_case(page, base, source, requests):
    page.errors()  # what earlier cases left in the log
    page.driver.get("about:blank")
    page.driver.get(base + "#5")
    shown = page.wait_for_tail("5")
    faults = []
    if shown["moduleSource"] != source:
        faults.append("the module came from %r, not from %s" % (shown["moduleSource"], source))
    names = page.run("return performance.getEntriesByType('resource').map(e => e.name)")
    folder = base.rsplit("/", 1)[0] + "/"
    faults += ["asked for %s, outside the page's folder" % name for name in names
               if not name.startswith(folder)]
    if requests is not None:
        asked = sorted(set(requests))
        if "/vorka-wasm.js" in asked:
            faults.append("the server was asked for vorka-wasm.js as well: %r" % asked)
        missing = [path for path in asked
                   if not os.path.isfile(os.path.join(page.folder, path.lstrip("/")))]
        if missing:
            faults.append("the server was asked for files the page lacks: %r" % missing)
    faults += ["browser: " + error for error in page.errors()]
    return faults


def keyboard_case(page, base):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    page.driver.get("about:blank")
    page.driver.get(base + "#5")
    page.wait_for_tail("5")
    stops = []
    outline = None
    for _ in range(3):
        ActionChains(page.driver).send_keys(Keys.TAB).perform()
        stop = page.run("const a = document.activeElement;"
                        "return a === document.body ? 'body' : (a.id || a.className || a.tagName)")
        if stop == "console-scroll":
            outline = page.run("return getComputedStyle(document.activeElement).outlineStyle")
        stops.append(stop)
    faults = []
    if stops[0] != "console-scroll":
        faults.append("Tab from the field goes to %r, not to the console" % stops[0])
    inside = [stop for stop in stops[1:] if "xterm" in str(stop)]
    if inside:
        faults.append("Tab stops inside the console: %r" % stops)
    if outline in ("none", ""):
        faults.append("the console shows no focus ring when it has the keyboard")
    return faults


def narrow_case(page, base, evidence):
    page.driver.get("about:blank")
    page.driver.set_window_size(400, 800)
    try:
        page.driver.get(base + "#/h%20ff")
        page.wait_for_tail("/h ff")
        sizes = page.run("""
            const scroll = document.getElementById('console-scroll');
            const screen = document.querySelector('#console .xterm-screen');
            const cell = screen.getBoundingClientRect().width / 80;
            return {scrollWidth: scroll.scrollWidth, clientWidth: scroll.clientWidth,
                    overflow: getComputedStyle(scroll).overflowX, screen: screen.getBoundingClientRect().width,
                    page: document.documentElement.scrollWidth, window: window.innerWidth, cell: cell};""")
        page.driver.save_screenshot(os.path.join(evidence, "narrow.png"))
    finally:
        page.driver.set_window_size(1100, 900)
    faults = []
    if sizes["overflow"] != "auto" or sizes["scrollWidth"] <= sizes["clientWidth"]:
        faults.append("the console does not scroll sideways: %r" % sizes)
    if sizes["cell"] < 6:
        faults.append("the console is squeezed: %r" % sizes)
    if sizes["page"] > sizes["window"]:
        faults.append("the page itself is wider than the screen: %r" % sizes)
    return faults


def missing_module_case(page, folder, work):
    """A page whose module cannot be read says so, in an alert."""
    copy = os.path.join(work, "without-module")
    shutil.copytree(folder, copy)
    os.remove(os.path.join(copy, "vorka.wasm"))
    os.remove(os.path.join(copy, "vorka-wasm.js"))
    page.errors()
    page.driver.get("about:blank")
    page.driver.get("file://" + urllib.parse.quote(os.path.join(copy, "index.html")) + "#5")
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        problem = page.run("const p = document.getElementById('problem');"
                           "return p.hidden ? null : [p.textContent, p.getAttribute('role')]")
        if problem:
            page.errors()  # the failed read is logged, as it should be
            if problem[1] != "alert" or "vorka-wasm.js" not in problem[0]:
                return ["the page says %r (role %r)" % tuple(problem)]
            return []
        time.sleep(0.05)
    return ["no word from the page within %d s that its module is missing" % WAIT_SECONDS]


def main():
    if sys.argv[1:] == ["--tails"]:
        print("\n".join(all_tails()))
        return 0
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    folder = os.path.abspath(sys.argv[1])
    # The screenshots outlive a passing run there (the evidence folder is
    # kept only when the check fails).
    keep = os.path.abspath(sys.argv[2]) if len(sys.argv) == 3 else None
    missing = missing_page(folder)
    if missing:
        return harness.skip(missing)
    for name in ("vorka.wasm", "vorka-wasm.js"):
        if not os.path.isfile(os.path.join(folder, name)):
            print("FAIL: the page in %s has no %s" % (folder, name))
            return 1
    harness.exit_on_signals()
    evidence = os.environ.get("VORKA_EVIDENCE") or tempfile.mkdtemp(prefix="vorka-web-")
    work = tempfile.mkdtemp(prefix="chromium-", dir=evidence)
    server = serve(folder)
    cases = harness.Cases()
    page = None
    try:
        page = Page(work)
        page.folder = folder
        disk = "file://" + urllib.parse.quote(os.path.join(folder, "index.html"))
        served = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        for base, where in ((disk, "from disk"), (served, "from a web server")):
            cases.run("%s: only the page's own files, no error" % where, resources_case, page, base,
                      "vorka-wasm.js" if base == disk else "vorka.wasm",
                      None if base == disk else Handler.requests)
            for fragment, tail in ADDRESS_CASES:
                cases.run("%s: index.html%s" % (where, fragment), address_case, page, base,
                          fragment, tail, evidence)
        for tail in TYPED_CASES:
            cases.run("from disk: %r typed" % tail, typed_case, page, disk, tail, evidence)
        cases.run("from disk: a new address runs again", hash_change_case, page, disk)
        cases.run("the keyboard goes through the console", keyboard_case, page, disk)
        cases.run("a narrow screen scrolls the 80 columns", narrow_case, page, disk, evidence)
        cases.run("a page without its module says so", missing_module_case, page, folder, work)
    finally:
        if page:
            page.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
        if keep:
            keep_screenshots(evidence, keep)
    return cases.exit_status()


def keep_screenshots(evidence, keep):
    """The run's screenshots into KEEP, in place of the last run's."""
    os.makedirs(keep, exist_ok=True)
    for name in os.listdir(keep):
        if name.endswith(".png"):
            os.remove(os.path.join(keep, name))
    for name in os.listdir(evidence):
        if name.endswith(".png"):
            shutil.copy(os.path.join(evidence, name), keep)


if __name__ == "__main__":
    sys.exit(main())
