#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The web page (tools/make-web.sh) in headless Chromium, driven by
chromedriver through Selenium, opened from disk and from a web server of
its own (which compresses what it sends, as servers do):

- each command tail of the table, given in the address and typed into the
  field (which has the keyboard on load): the console's rows, read from
  the module's screen buffer (window.vorkaScreen) and from the page's text,
  against the program's texts (tests/expected/), as a console of the
  page's width wraps them; the exit status shown with all 32 bits and
  explained; the title; the address after typing; a change of the address
  runs again; what is typed before the page is ready is kept and run;
- the program's own colours, grey on black, on the banner and a report line;
- from disk the module comes from vorka-wasm.js, from the server as
  vorka.wasm, and nothing is asked of any other place; what the server
  sends for the page, its service worker's copies too, is at most
  TRANSFER_LIMIT bytes; the Content-Security-Policy is in force (an inline
  script is refused), and no error is logged;
- the keyboard: Tab and Shift+Tab go through the copy buttons and the
  console and on, Escape takes it back to the field, a key typed on the
  console goes to the field;
- copying: a word double-clicked in the console and copied with Ctrl+C, the
  whole console with its wrapped lines whole, each value by its button,
  each read back from the clipboard;
- a screen reader's live region says the result once, after the typing;
- a hint, for tails in another tool's syntax, of how Vorka reads them;
- on a phone (390x844) the console has as many columns as fit at a readable
  size, the program wraps at them, nothing scrolls sideways and the screen
  is shown once;
- axe-core finds no violation at 1280x800 and 390x844, light and dark;
- served, the page is installable and reloads with the server gone;
- a page whose module cannot be read says so.

Screenshots go to the evidence folder (desktop.png, phone.png, dark.png and
one of each case), and with SCREENSHOTS also there, in place of the last
run's. Run with Debian's python3, which has python3-selenium.

Usage: web_page_test.py PAGE_FOLDER AXE_NODE_MODULES [SCREENSHOTS]
       web_page_test.py --recordings PAGE_FOLDER
           (the consoles the checks run: "COLUMNS ROWS TAIL", one a line,
           the columns as the page in PAGE_FOLDER gives them)
Exit status: 0 passed, 1 failed, 125 skipped (no chromium, chromedriver or
Selenium, or no page in PAGE_FOLDER).
"""
import os
import re
import shutil
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness
from expected_texts import help_screen, report
from web_browser import WAIT_SECONDS, Page, missing_page, serve, stop

PROGRAM_COLOURS = "7/0"
ROWS = 25
DESKTOP = (1280, 800)
PHONE = (390, 844)
# What a server may send for the page, compressed: every file it asks for,
# and what its service worker keeps.
TRANSFER_LIMIT = 60000
# The smallest text the console may take on a phone, in CSS pixels.
READABLE_PX = 12
SETTLED_SECONDS = 1.0

# (tail, the console's lines, exit status)
REPORT_FF = report("11111111", "377", " 255", "FF", " 2")
REPORT_5 = report("101", "5", " 5", "5", " 1")
REPORT_MINUS_5 = report("1" * 29 + "011", "37777777773", "-5", "FFFFFFFB", " 2")
# A digit that octal lacks ends the value: nothing is read, 0.
REPORT_OCTAL_9 = report("0", "0", " 0", "0", " 1")
CASES = {
    "/h ff": (REPORT_FF, 255),
    "5": (REPORT_5, 5),
    # All 32 bits, as the Windows console gives them.
    "-5": (REPORT_MINUS_5, -5),
    "": (help_screen(), 0),
    "/?": (help_screen(), 0),
    "/o 9": (REPORT_OCTAL_9, 0),
    "/h": ([], 0),
}
# The address as a link or a person writes it: blanks raw or escaped.
ADDRESS_CASES = [("#/h ff", "/h ff"), ("#/h%20ff", "/h ff"), ("#5", "5"), ("#-5", "-5"),
                 ("", ""), ("#/?", "/?"), ("#/o%209", "/o 9")]
TYPED_CASES = ["/h ff", "-5", "/o 9"]
# What the live region says once the typing of a tail has stopped.
ANNOUNCED = [
    ("/h ff", "Binary 11111111, octal 377, decimal 255, hexadecimal FF. Exit status 255."),
    ("-5", "Binary 11111111111111111111111111111011, octal 37777777773, decimal -5, "
     "hexadecimal FFFFFFFB. Exit status -5."),
    ("/?", "Usage text. Exit status 0."),
    ("/h", "No value: nothing drawn. Exit status 0."),
]
# Tails in other tools' syntax, and what the hint must name; None: no hint.
HINTS = [
    ("0xff", "/h ff"), ("0XFF", "&HFF"), ("-0x10", "/h 10"), ("0b1010", "/b 1010"),
    ("0o17", "/o 17"), ("FFh", "/h FF"), ("10h", "&H10"), ("ff", "/h ff"), ("dead", "&Hdead"),
    ("'&HFF'", "&HFF"), ("'5'", ": 5"),
    ("/h ff", None), ("-5", None), ("1e3", None), ("/h FFh", None), ("&HFF", None), ("/?", None),
    ("/b 0b1", "/b 1"), ("", None), ("/h", None), ("/h 0b1010", None), ("/b 101h", None),
]
# The tails the phone's cases run, at the phone's width.
PHONE_TAILS = ["-5", "/h ff"]


def all_tails():
    """Every tail a run of the desktop's page sees, the prefixes of typed
    ones too."""
    tails = set(CASES) | {tail for tail, _ in HINTS} | set(PHONE_TAILS)
    for tail in TYPED_CASES + [tail for tail, _ in ANNOUNCED]:
        tails.update(tail[:n] for n in range(len(tail) + 1))
    return sorted(tails)


def joined(rows, flags):
    """The lines of wrapped ROWS as a copy gives them: each wrapped line
    whole, the blank row behind a line that fills its rows exactly an empty
    line of its own."""
    lines, line = [], ""
    for row, goes_on in zip(rows, flags):
        line += row
        if not goes_on:
            lines.append(line)
            line = ""
    return lines


def wrapped(lines, columns):
    """The rows of a console of COLUMNS that LINES are printed on from its
    top, and for each whether its line goes on in the row below. A long
    line wraps; one that fills its last row exactly is followed by a blank
    row, as the cursor has gone on to the next before the line ends."""
    rows, flags = [], []
    for line in lines:
        parts = [line[at:at + columns] for at in range(0, len(line), columns)] or [""]
        rows += parts
        flags += [True] * (len(parts) - 1) + [False]
        if line and len(line) % columns == 0:
            rows.append("")
            flags.append(False)
    return rows, flags


# ------------------------------------------------------------------ the screen


def screen_faults(page, shown, tail, columns=80):
    lines, status = CASES[tail]
    faults = []
    rows, flags = wrapped(lines, columns)
    if shown["columns"] != columns or len(shown["rows"]) != ROWS:
        faults.append("a console of %dx%d, expected %dx%d" % (shown["columns"], len(shown["rows"]),
                                                              columns, ROWS))
        return faults
    got = [row["text"] for row in shown["rows"]]
    expected = [row.rstrip(" ") for row in rows] + [""] * (ROWS - len(rows))
    if got != expected:
        faults.append("console's rows:\n  expected %r\n  got      %r" % (expected, got))
    if shown["lines"] != joined(rows, flags):
        faults.append("console's lines:\n  expected %r\n  got      %r" % (joined(rows, flags),
                                                                          shown["lines"]))
    continues = [bool(flag) for flag in shown["continues"]]
    if continues != flags + [False] * (ROWS - len(flags)):
        faults.append("rows that go on below: %r, expected %r" % (
            [y for y, flag in enumerate(continues) if flag], [y for y, flag in enumerate(flags) if flag]))
    if shown["cursor"] != [0, len(rows)]:
        faults.append("the cursor at %r, expected %r" % (shown["cursor"], [0, len(rows)]))
    # The console's text as the page shows it: the same rows.
    text = page.run("return document.getElementById('console').textContent").split("\n")
    text = [row.rstrip(" ") for row in text]
    if text != expected:
        faults.append("the console's text:\n  expected %r\n  got      %r" % (expected, text))
    if shown["status"] != status:
        faults.append("the run's status %r, expected %d" % (shown["status"], status))
    status_text, note = page.run("return [document.getElementById('status').textContent,"
                                 " document.getElementById('status-note').textContent]")
    if status_text != str(status):
        faults.append("status shown %r, expected %r" % (status_text, str(status)))
    if status & 0xFF != status and str(status & 0xFF) not in note:
        faults.append("the status is not explained as a Linux shell would give it: %r" % note)
    field = page.run("return document.getElementById('tail').value")
    if field != tail:
        faults.append("the field holds %r, expected %r" % (field, tail))
    title = page.run("return document.title")
    if tail and title != "vorka %s - Vorka" % tail:
        faults.append("the title %r does not follow the tail %r" % (title, tail))
    # The banner and the third row (a report line, or the usage's first):
    # every glyph in the program's grey on black.
    for row in (0, 2):
        for x, (ch, colours) in enumerate(zip(shown["rows"][row]["text"], shown["rows"][row]["colours"])):
            if ch != " " and colours != PROGRAM_COLOURS:
                faults.append("row %d column %d: %r in %s, expected %s" % (row, x, ch, colours,
                                                                          PROGRAM_COLOURS))
                break
    return faults


def load(page, address):
    page.driver.get("about:blank")
    page.driver.get(address)


def address_case(page, base, fragment, tail, evidence):
    load(page, base + fragment)
    shown = page.wait_for_tail(tail)
    faults = screen_faults(page, shown, tail)
    focused = page.run("return document.activeElement && document.activeElement.id")
    if focused != "tail":
        faults.append("the keyboard is on %r after loading, not on the field" % focused)
    name = "address-%s.png" % (urllib.parse.quote(tail, safe="") or "empty")
    page.driver.save_screenshot(os.path.join(evidence, name))
    return faults


def typed_case(page, base, tail, evidence):
    load(page, base)
    first = page.wait_for_tail("")
    history = page.run("return history.length")
    # Typed where the keyboard is: the field, if it has it on load.
    page.keys(tail)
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
    load(page, base + "#5")
    shown = page.wait_for_tail("5")
    page.run("location.hash = '#-5'")
    return screen_faults(page, page.wait_for_tail("-5", shown["run"]), "-5")


def typed_before_ready_case(folder, work):
    """What is typed while the page's script is still on its way is kept,
    and is what runs: in a browser of its own that does not wait for pages
    to load."""
    server = serve(folder, delays={"/vorka.js": 5.0})
    os.makedirs(os.path.join(work, "while-loading"), exist_ok=True)
    page = Page(os.path.join(work, "while-loading"), wait_for_loads=False)
    try:
        page.driver.get("http://127.0.0.1:%d/index.html#5" % server.server_address[1])
        deadline = harness.Deadline(WAIT_SECONDS)
        while not page.run("return !!document.getElementById('tail') && !window.vorkaScreen"):
            if deadline.passed():
                return ["the field never came before the script"]
            time.sleep(0.02)
        page.driver.find_element("id", "tail").click()
        page.keys("/h ff")
        if page.run("return !!window.vorkaScreen"):
            return ["the script was there before the typing ended: nothing was staged"]
        shown = page.wait_for_tail("/h ff")
        faults = screen_faults(page, shown, "/h ff")
        if shown["run"] != 1:
            faults.append("the typed tail was run %d, not first" % shown["run"])
        if urllib.parse.unquote(page.run("return location.hash")[1:]) != "/h ff":
            faults.append("the address does not follow what was typed: %r" %
                          page.run("return location.hash"))
        return faults
    finally:
        page.close()
        stop(server)


# ------------------------------------------------------------------ what is loaded


def resources_case(page, base, source, server):
    page.errors()  # what earlier cases left in the log
    load(page, base + "#5")
    shown = page.wait_for_tail("5")
    faults = []
    if shown["moduleSource"] != source:
        faults.append("the module came from %r, not from %s" % (shown["moduleSource"], source))
    names = page.run("return performance.getEntriesByType('resource').map(e => e.name)")
    folder = base.rsplit("/", 1)[0] + "/"
    faults += ["asked for %s, outside the page's folder" % name for name in names
               if not name.startswith(folder)]
    if server is not None:
        asked = sorted(set(server.requests))
        if "/vorka-wasm.js" in asked:
            faults.append("the server was asked for vorka-wasm.js as well: %r" % asked)
        missing = [path for path, sent in server.sent if sent == 0 and
                   not os.path.isfile(os.path.join(page.folder, path.lstrip("/")))]
        if missing:
            faults.append("the server was asked for files the page lacks: %r" % missing)
    faults += ["browser: " + error for error in page.errors()]
    return faults


def csp_case(page, base):
    """The policy of the page's meta element is in force: a script the page
    did not ship as a file of its own is refused."""
    load(page, base + "#5")
    page.wait_for_tail("5")
    policy = page.run("const m = document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]');"
                      "return m && m.content")
    faults = []
    if not policy:
        return ["no Content-Security-Policy"]
    directives = {part.split()[0]: part.split()[1:] for part in policy.split(";") if part.strip()}
    if directives.get("default-src") != ["'none'"]:
        faults.append("default-src is not 'none': %r" % policy)
    scripts = directives.get("script-src", [])
    if "'unsafe-inline'" in scripts or "'unsafe-eval'" in scripts or "'wasm-unsafe-eval'" not in scripts:
        faults.append("script-src %r" % scripts)
    page.run("""window.checkViolations = [];
        document.addEventListener('securitypolicyviolation', (e) => checkViolations.push(e.violatedDirective));
        const script = document.createElement('script');
        script.textContent = 'window.checkInlineRan = true';
        document.body.appendChild(script);""")
    time.sleep(0.3)
    ran, violations = page.run("return [window.checkInlineRan === true, window.checkViolations]")
    if ran:
        faults.append("an inline script ran")
    if not any(v.startswith("script-src") for v in violations):
        faults.append("no violation reported for the inline script: %r" % violations)
    page.errors()  # the refusal is logged, as it should be
    return faults


def transfer_case(page, folder):
    """All that a server sends for a first visit, the service worker's
    copies included, compressed as the server sends it."""
    server = serve(folder)
    try:
        load(page, "http://127.0.0.1:%d/index.html#/h%%20ff" % server.server_address[1])
        page.wait_for_tail("/h ff")
        kept = wait_until_kept(page)
        sent = {}
        for path, size in server.sent:
            sent[path] = sent.get(path, 0) + size
        total = sum(sent.values())
        print("     sent %d bytes: %s" % (total, ", ".join("%s %d" % item for item in sorted(sent.items()))))
        faults = [] if kept else ["the service worker kept no copy of the page"]
        if total > TRANSFER_LIMIT:
            faults.append("the server sent %d bytes, more than %d" % (total, TRANSFER_LIMIT))
        return faults
    finally:
        stop(server)


def wait_until_kept(page):
    """Whether the service worker controls the page and keeps every file of
    its list, within the wait."""
    deadline = harness.Deadline(WAIT_SECONDS)
    while not deadline.passed():
        if page.run("""return navigator.serviceWorker.controller !== null &&
                       caches.keys().then(async (names) => names.length > 0 &&
                         (await (await caches.open(names[0])).keys()).length >= 8)"""):
            return True
        time.sleep(0.1)
    return False


def offline_case(page, folder):
    """Served, the page reloads with its server gone, from what its service
    worker kept, and is installable."""
    server = serve(folder)
    faults = []
    try:
        load(page, "http://127.0.0.1:%d/index.html#-5" % server.server_address[1])
        page.wait_for_tail("-5")
        # The manifest is read once the page has named it.
        deadline = harness.Deadline(WAIT_SECONDS)
        errors = None
        while errors is None or (errors and not deadline.passed()):
            errors = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
            time.sleep(0.1)
        if errors:
            faults.append("not installable: %r" % errors)
        if not wait_until_kept(page):
            return faults + ["the service worker kept no copy of the page"]
    finally:
        stop(server)
    page.driver.refresh()
    shown = page.wait_for_tail("-5")
    faults += screen_faults(page, shown, "-5")
    page.errors()  # the failed fetches that the kept copies answer
    return faults


def missing_module_case(page, folder, work):
    """A page whose module cannot be read says so, in an alert."""
    copy = os.path.join(work, "without-module")
    shutil.copytree(folder, copy)
    os.remove(os.path.join(copy, "vorka.wasm"))
    os.remove(os.path.join(copy, "vorka-wasm.js"))
    page.errors()
    load(page, "file://" + urllib.parse.quote(os.path.join(copy, "index.html")) + "#5")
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


# ------------------------------------------------------------------ keyboard, copying, speech


def active(page):
    return page.run("const a = document.activeElement;"
                    "return !a || a === document.body ? 'body' : (a.id || a.dataset.field || a.tagName)")


def keyboard_case(page, base):
    from selenium.webdriver.common.keys import Keys
    load(page, base + "#5")
    page.wait_for_tail("5")
    expected = ["binary", "octal", "decimal", "hexadecimal", "console"]
    faults = []
    forward = []
    outline = None
    for _ in range(len(expected) + 1):
        page.keys(Keys.TAB)
        forward.append(active(page))
        if forward[-1] == "console":
            outline = page.run("return getComputedStyle(document.activeElement).outlineStyle")
    if forward[:-1] != expected or forward[-1] == "tail":
        faults.append("Tab from the field goes %r, expected %r and then on" % (forward, expected))
    backward = []
    page.run("document.getElementById('console').focus()")
    for _ in range(len(expected)):
        page.keys(Keys.TAB, shift=True)
        backward.append(active(page))
    if backward != expected[-2::-1] + ["tail"]:
        faults.append("Shift+Tab from the console goes %r, expected %r" % (backward, expected[-2::-1] + ["tail"]))
    if outline in ("none", ""):
        faults.append("the console shows no focus ring when it has the keyboard")
    for start in ("console", "hexadecimal"):
        page.run("(document.getElementById(arguments[0]) || "
                 "document.querySelector('[data-field=\"' + arguments[0] + '\"]')).focus()", start)
        page.keys(Keys.ESCAPE)
        if active(page) != "tail":
            faults.append("Escape on the %s takes the keyboard to %r, not the field" % (start, active(page)))
    # A click on the console, then typing: the keys go to the field.
    load(page, base + "#/h")
    first = page.wait_for_tail("/h")["run"]
    page.driver.find_element("id", "console").click()
    if active(page) != "console":
        faults.append("a click on the console puts the keyboard on %r" % active(page))
    page.keys(" ff")
    if active(page) != "tail":
        faults.append("typing on the clicked console leaves the keyboard on %r" % active(page))
    else:
        page.wait_for_tail("/h ff", first)
    return faults


def word_rectangle(page, word, occurrence=0):
    """The page coordinates of WORD's centre in the console."""
    return page.run("""
        const text = document.getElementById('console');
        const walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
        let seen = 0;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (let at = node.data.indexOf(arguments[0]); at >= 0; at = node.data.indexOf(arguments[0], at + 1)) {
            if (seen++ < arguments[1]) continue;
            const range = document.createRange();
            range.setStart(node, at);
            range.setEnd(node, at + arguments[0].length);
            const box = range.getBoundingClientRect();
            const frame = text.getBoundingClientRect();
            return [box.left + box.width / 2 - frame.left - frame.width / 2,
                    box.top + box.height / 2 - frame.top - frame.height / 2];
          }
        }
        return null;""", word, occurrence)


def copy_word_case(page, base):
    """A double-click on 377 selects it, Ctrl+C copies it."""
    from selenium.webdriver.common.action_chains import ActionChains
    load(page, base + "#/h%20ff")
    page.wait_for_tail("/h ff")
    offset = word_rectangle(page, "377")
    if offset is None:
        return ["no 377 in the console"]
    console = page.driver.find_element("id", "console")
    ActionChains(page.driver).move_to_element_with_offset(console, int(offset[0]), int(offset[1])) \
        .double_click().perform()
    selected = page.run("return getSelection().toString()")
    page.keys("c", control=True)
    copied = page.clipboard()
    faults = []
    if selected != "377":
        faults.append("a double-click selects %r" % selected)
    if copied != "377":
        faults.append("Ctrl+C copies %r, not 377" % copied)
    return faults


def copy_console_case(page, base, tail, columns):
    """The whole console selected and copied: the program's lines, a
    wrapped one whole."""
    load(page, base + "#" + urllib.parse.quote(tail))
    shown = page.wait_for_tail(tail)
    if shown["columns"] != columns:
        return ["a console of %d columns, not %d" % (shown["columns"], columns)]
    page.run("""const range = document.createRange();
        range.selectNodeContents(document.getElementById('console'));
        getSelection().removeAllRanges(); getSelection().addRange(range);""")
    page.keys("c", control=True)
    copied = page.clipboard().rstrip("\n ").split("\n")
    lines = joined(*wrapped(CASES[tail][0], columns))
    if copied != lines:
        return ["copied:\n  expected %r\n  got      %r" % (lines, copied)]
    return []


def copy_buttons_case(page, base):
    load(page, base + "#-5")
    page.wait_for_tail("-5")
    values = {"binary": "1" * 29 + "011", "octal": "37777777773", "decimal": "-5",
              "hexadecimal": "FFFFFFFB"}
    faults = []
    for name, value in values.items():
        button = page.driver.find_element("css selector", "button[data-field='%s']" % name)
        label = button.get_attribute("aria-label") or ""
        if name not in label or value not in label:
            faults.append("the %s button is named %r" % (name, label))
        button.click()
        deadline = harness.Deadline(WAIT_SECONDS)
        while name not in page.run("return document.getElementById('copied').textContent"):
            if deadline.passed():
                faults.append("the %s button does not say that it copied" % name)
                break
            time.sleep(0.05)
        said = page.run("return document.getElementById('copied').textContent")
        copied = page.clipboard()
        if copied != value:
            faults.append("the %s button copies %r, not %r" % (name, copied, value))
        if value not in said:
            faults.append("after the %s button: %r" % (name, said))
    # Without a report there is nothing to copy.
    load(page, base + "#/?")
    page.wait_for_tail("/?")
    enabled = page.run("return Array.from(document.querySelectorAll('button[data-field]'))"
                       ".filter(b => !b.disabled).length")
    if enabled:
        faults.append("%d copy buttons offered with the usage text" % enabled)
    return faults


def said(page, condition, what):
    """The live region's words once CONDITION (a script) holds of them."""
    deadline = harness.Deadline(WAIT_SECONDS)
    while not page.run(condition):
        if deadline.passed():
            raise AssertionError("%s: not within %d s" % (what, WAIT_SECONDS))
        time.sleep(0.05)


def announcement_case(page, base, tail, expected):
    """Typed key by key, the tail is announced once, when the typing has
    stopped, in a few words."""
    load(page, base)
    page.wait_for_tail("")
    # The load's own announcement first.
    said(page, "return document.getElementById('announcement').textContent.startsWith('Usage')",
         "the announcement of the page's first run")
    page.run("""window.checkSaid = [];
        new MutationObserver(() => {
          const text = document.getElementById('announcement').textContent;
          if (text) checkSaid.push(text);
        }).observe(document.getElementById('announcement'), {childList: true, characterData: true, subtree: true});""")
    # One key after the other, as fast as the browser takes them.
    page.keys(*tail)
    page.wait_for_tail(tail)
    said(page, "return window.checkSaid.length > 0", "an announcement after the typing")
    # Nothing more comes.
    time.sleep(SETTLED_SECONDS)
    announced = page.run("return window.checkSaid")
    region = page.run("const r = document.getElementById('announcement');"
                      "return [r.getAttribute('role'), r.getAttribute('aria-live')]")
    faults = []
    if announced != [expected]:
        faults.append("the live region said %r, expected %r once" % (announced, expected))
    if region[0] != "status" and region[1] not in ("polite", "assertive"):
        faults.append("the announcement is no live region: %r" % region)
    # The console is no live region: the screen is read on demand.
    live = page.run("const c = document.getElementById('console');"
                    "return [c.getAttribute('aria-live'), c.getAttribute('role'), c.tabIndex]")
    if live[0] not in (None, "off") or live[2] != 0:
        faults.append("the console as a screen reader finds it: %r" % live)
    return faults


def hint_case(page, base, tail, named):
    load(page, base + ("#" + urllib.parse.quote(tail) if tail else ""))
    page.wait_for_tail(tail)
    hidden, text = page.run("const h = document.getElementById('hint'); return [h.hidden, h.textContent]")
    if named is None:
        return [] if hidden else ["a hint for %r: %r" % (tail, text)]
    if hidden or named not in text:
        return ["the hint for %r is %r, which does not name %r" % (tail, None if hidden else text, named)]
    described = page.run("return document.getElementById('tail').getAttribute('aria-describedby')")
    return [] if "hint" in (described or "") else ["the field is not described by its hint"]


# ------------------------------------------------------------------ sizes, schemes, axe


def layout(page):
    return page.run("""
        const text = document.getElementById('console');
        const style = getComputedStyle(text);
        const canvas = document.createElement('canvas').getContext('2d');
        canvas.font = style.fontSize + ' ' + style.fontFamily;
        const frame = document.getElementById('console-frame');
        const main = frame.parentElement, mainStyle = getComputedStyle(main), frameStyle = getComputedStyle(frame);
        return {page: document.documentElement.scrollWidth, window: document.documentElement.clientWidth,
                consoleScroll: text.scrollWidth, consoleClient: text.clientWidth,
                consoleRight: frame.getBoundingClientRect().right,
                font: parseFloat(style.fontSize), cell: canvas.measureText('0').width,
                room: main.clientWidth - parseFloat(mainStyle.paddingLeft) - parseFloat(mainStyle.paddingRight)
                      - (frame.offsetWidth - frame.clientWidth) - parseFloat(frameStyle.paddingLeft)
                      - parseFloat(frameStyle.paddingRight),
                reports: (document.body.innerText.match(/Input Lenght/g) || []).length};""")


def phone_case(page, base, evidence):
    faults = []
    page.driver.get("about:blank")
    page.viewport(*PHONE, mobile=True)
    try:
        for tail in PHONE_TAILS:
            load(page, base + "#" + urllib.parse.quote(tail))
            shown = page.wait_for_tail(tail)
            sizes = layout(page)
            columns = shown["columns"]
            if sizes["page"] > sizes["window"] or sizes["consoleRight"] > sizes["window"]:
                faults.append("%r: the page scrolls sideways: %r" % (tail, sizes))
            if sizes["consoleScroll"] > sizes["consoleClient"] + 1:
                faults.append("%r: the console hides columns: %r" % (tail, sizes))
            if sizes["font"] < READABLE_PX:
                faults.append("%r: the console's text is %.1f px" % (tail, sizes["font"]))
            if columns < 80 and (columns + 1) * sizes["cell"] <= sizes["room"]:
                faults.append("%r: %d columns where %d fit: %r" % (tail, columns, columns + 1, sizes))
            if sizes["reports"] != 1:
                faults.append("%r: the report is on the page %d times" % (tail, sizes["reports"]))
            faults += ["%r: %s" % (tail, fault) for fault in screen_faults(page, shown, tail, columns)]
            if tail == PHONE_TAILS[0]:
                page.driver.save_screenshot(os.path.join(evidence, "phone.png"))
                faults += copy_console_case(page, base, tail, columns)
    finally:
        page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    return faults


def luminance(colour):
    """The relative luminance of a CSS rgb() or rgba() colour."""
    red, green, blue = (int(n) / 255 for n in re.findall(r"[\d.]+", colour)[:3])
    linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in (red, green, blue)]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def dark_case(page, base, evidence):
    """Dark around the console, which keeps the program's colours."""
    page.colour_scheme(dark=True)
    try:
        load(page, base + "#/h%20ff")
        shown = page.wait_for_tail("/h ff")
        colours = page.run("""const c = (id, p) => getComputedStyle(document.getElementById(id))[p];
            return [getComputedStyle(document.body).backgroundColor, getComputedStyle(document.body).color,
                    c('console', 'backgroundColor'), c('console', 'color'), c('tail', 'backgroundColor')];""")
        page.driver.save_screenshot(os.path.join(evidence, "dark.png"))
    finally:
        page.colour_scheme(dark=False)
    faults = screen_faults(page, shown, "/h ff")
    body, text, console, console_text, field = colours
    if luminance(body) > 0.1 or luminance(text) < 0.5 or luminance(field) > 0.1:
        faults.append("the page is not dark: %r" % colours)
    if console != "rgb(0, 0, 0)" or console_text != "rgb(192, 192, 192)":
        faults.append("the console is not light grey on black: %r" % colours)
    return faults


def axe_case(page, base, axe, size, dark, evidence):
    page.driver.get("about:blank")
    page.viewport(*size, mobile=size == PHONE)
    page.colour_scheme(dark)
    try:
        load(page, base + "#-5")
        page.wait_for_tail("-5")
        page.run(axe)
        violations = page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, {resultTypes: ['violations']}).then(
              (r) => done(r.violations.map((v) => [v.id, v.help, v.nodes.map((n) => n.target.join(' '))])),
              (e) => done([['axe', String(e), []]]));""")
        if size == DESKTOP and not dark:
            page.driver.save_screenshot(os.path.join(evidence, "desktop.png"))
    finally:
        page.colour_scheme(False)
        page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        page.errors()  # axe's own reads of the style sheet from file://
    return ["%s: %s (%s)" % (rule, help_text, ", ".join(nodes[:4])) for rule, help_text, nodes in violations]


# ------------------------------------------------------------------ the run


def recordings(folder):
    """The consoles the checks run the page on, as the page gives them."""
    work = tempfile.mkdtemp(prefix="chromium-")
    page = Page(work)
    try:
        sizes = {}
        for size, mobile in ((None, False), (PHONE, True)):
            if size:
                page.viewport(*size, mobile=mobile)
            load(page, "file://" + urllib.parse.quote(os.path.join(folder, "index.html")))
            deadline = harness.Deadline(WAIT_SECONDS)
            while not page.run("return !!document.getElementById('console').style.width"):
                if deadline.passed():
                    raise AssertionError("the page never gave its console a width")
                time.sleep(0.05)
            sizes[size] = int(float(page.run("return document.getElementById('console').style.width")[:-2]))
    finally:
        page.close()
        shutil.rmtree(work, ignore_errors=True)
    lines = ["%d %d %s" % (sizes[None], ROWS, tail) for tail in all_tails()]
    lines += ["%d %d %s" % (sizes[PHONE], ROWS, tail) for tail in PHONE_TAILS]
    return lines


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--recordings":
        missing = missing_page(os.path.abspath(sys.argv[2]))
        if missing:
            return harness.skip(missing)
        print("\n".join(recordings(os.path.abspath(sys.argv[2]))))
        return 0
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    folder = os.path.abspath(sys.argv[1])
    axe_file = os.path.join(sys.argv[2], "axe-core", "axe.min.js")
    # The screenshots outlive a passing run there (the evidence folder is
    # kept only when the check fails).
    keep = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    missing = missing_page(folder)
    if missing:
        return harness.skip(missing)
    if not os.path.isfile(axe_file):
        return harness.skip("no axe-core at %s (tests/e2e/npm_setup.sh tests/e2e/web installs it)" % axe_file)
    for name in ("vorka.wasm", "vorka-wasm.js"):
        if not os.path.isfile(os.path.join(folder, name)):
            print("FAIL: the page in %s has no %s" % (folder, name))
            return 1
    with open(axe_file, encoding="utf-8") as f:
        axe = f.read()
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
                      None if base == disk else server)
            cases.run("%s: the Content-Security-Policy is in force" % where, csp_case, page, base)
            for fragment, tail in ADDRESS_CASES:
                cases.run("%s: index.html%s" % (where, fragment), address_case, page, base,
                          fragment, tail, evidence)
        for tail in TYPED_CASES:
            cases.run("from disk: %r typed" % tail, typed_case, page, disk, tail, evidence)
        cases.run("from disk: a new address runs again", hash_change_case, page, disk)
        cases.run("typed before the page is ready: kept, and run", typed_before_ready_case, folder, work)
        cases.run("Tab and Shift+Tab go through and on, Escape goes back to the field",
                  keyboard_case, page, disk)
        cases.run("a word double-clicked in the console copies", copy_word_case, page, disk)
        cases.run("the whole console copies, its lines whole", copy_console_case, page, disk,
                  "/?", 80)
        cases.run("each value copies by its button, which says so", copy_buttons_case, page, served)
        for tail, said in ANNOUNCED:
            cases.run("%r typed is announced once" % tail, announcement_case, page, disk, tail, said)
        for tail, named in HINTS:
            cases.run("hint for %r: %s" % (tail, "names %r" % named if named else "none"), hint_case,
                      page, disk, tail, named)
        cases.run("a phone: the columns that fit, wrapped, no sideways scroll", phone_case, page,
                  disk, evidence)
        cases.run("dark around the console", dark_case, page, disk, evidence)
        for size in (DESKTOP, PHONE):
            for dark in (False, True):
                cases.run("axe-core at %dx%d, %s: no violation" % (size + ("dark" if dark else "light",)),
                          axe_case, page, disk, axe, size, dark, evidence)
        cases.run("served: at most %d bytes sent, compressed" % TRANSFER_LIMIT, transfer_case, page, folder)
        cases.run("served: installable, and reloads offline", offline_case, page, folder)
        cases.run("a page without its module says so", missing_module_case, page, folder, work)
    finally:
        if page:
            page.close()
        stop(server)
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
