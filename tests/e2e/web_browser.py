# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The web page in Debian's headless Chromium, driven by chromedriver through
Selenium, and a web server of its own on 127.0.0.1: shared by the page's
check (tests/e2e/web_page_test.py) and its benchmark
(bench/web_page_bench.py)."""
import email.utils
import functools
import gzip
import http.server
import os
import shutil
import sys
import threading
import time
import urllib.parse

import terminal_harness as harness

WAIT_SECONDS = 30


def missing_browser():
    """Why the page cannot be driven here, or None."""
    for tool, package in (("chromium", "chromium"), ("chromedriver", "chromium-driver")):
        if shutil.which(tool) is None:
            return "no %s here (Debian package %s)" % (tool, package)
    try:
        import selenium  # noqa: F401  pylint: disable=import-outside-toplevel,unused-import
    except ImportError:
        return "no Selenium for %s (Debian package python3-selenium)" % sys.executable
    return None


def missing_page(folder):
    """Why the page in folder cannot be driven here, or None."""
    missing = missing_browser()
    if missing:
        return missing
    if not os.path.isfile(os.path.join(folder, "index.html")):
        return ("no page in %s (tools/make-web.sh assembles it from a WebAssembly "
                "build of the program)" % folder)
    return None


class Page:
    """Chromium with a profile of its own, ended on every path."""

    def __init__(self, work, wait_for_loads=True):
        """WAIT_FOR_LOADS False: navigation and scripts do not wait for a
        page to have loaded, so that a page can be used while it loads."""
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        if not wait_for_loads:
            options.page_load_strategy = "none"
        options.binary_location = shutil.which("chromium")
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--user-data-dir=" + os.path.join(work, "profile"),
                         "--window-size=1100,900", "--no-first-run", "--disable-extensions",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-default-apps"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(executable_path=shutil.which("chromedriver"),
                          log_path=os.path.join(work, "chromedriver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_page_load_timeout(WAIT_SECONDS)
        self.driver.set_script_timeout(WAIT_SECONDS)

    def close(self):
        with harness.ending_signals_held():
            self.driver.quit()

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def screen(self):
        return self.run("return window.vorkaScreen ? window.vorkaScreen() : null")

    def wait_for_tail(self, tail, after_run=0):
        """The screen of the first run of TAIL after run number AFTER_RUN."""
        deadline = time.monotonic() + WAIT_SECONDS
        shown = None
        while time.monotonic() < deadline:
            shown = self.screen()
            if shown and shown["run"] > after_run and shown["tail"] == tail:
                return shown
            problem = self.run("const p = document.getElementById('problem');"
                               "return p && !p.hidden ? p.textContent : null")
            if problem:
                raise AssertionError("the page says: " + problem)
            time.sleep(0.05)
        raise AssertionError("no run of %r shown within %d s; last shown: %r" % (
            tail, WAIT_SECONDS, shown and (shown["tail"], shown["lines"][:3])))

    def errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def viewport(self, width, height, mobile=False):
        """The page's viewport WIDTH x HEIGHT CSS pixels, as a phone's when
        MOBILE (overlay scroll bars, the page's viewport meta)."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def colour_scheme(self, dark):
        """The page told that the user prefers a dark scheme, or a light one."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})

    def keys(self, *keys, control=False, shift=False):
        """KEYS through chromedriver, as real keystrokes; with Ctrl or
        Shift held if CONTROL or SHIFT."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        held = [key for key, hold in ((Keys.CONTROL, control), (Keys.SHIFT, shift)) if hold]
        chain = ActionChains(self.driver)
        for key in held:
            chain.key_down(key)
        for key in keys:
            chain.send_keys(key)
        for key in held:
            chain.key_up(key)
        chain.perform()

    def clipboard(self):
        """What the clipboard holds, pasted (Ctrl+V) into a field of the
        check's own, which goes again; the keyboard is back where it was."""
        self.run("""const scratch = document.createElement('textarea');
            scratch.id = 'check-scratch'; window.checkFocus = document.activeElement;
            document.body.appendChild(scratch); scratch.focus();""")
        self.keys("v", control=True)
        return self.run("""const scratch = document.getElementById('check-scratch');
            const text = scratch.value; scratch.remove();
            if (window.checkFocus) window.checkFocus.focus(); return text;""")


class Handler(http.server.SimpleHTTPRequestHandler):
    """Serves the page's folder as a static server does: each file with its
    type and date, 304 to a request whose copy is still the file's, and
    compressed by gzip -9 for a browser that takes it. The server (serve)
    notes every path asked for, the bytes of each answer's body, and waits
    before answering a path it is told to."""

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        self.server.requests.append(path)
        time.sleep(self.server.delays.get(path, 0))
        local = self.translate_path(self.path)
        if os.path.isdir(local):
            local = os.path.join(local, "index.html")
        if not os.path.isfile(local):
            self.send_error(404)
            self.server.sent.append((path, 0))
            return
        modified = email.utils.formatdate(os.stat(local).st_mtime, usegmt=True)
        if self.headers.get("If-Modified-Since") == modified:
            self.send_response(304)
            self.end_headers()
            self.server.sent.append((path, 0))
            return
        with open(local, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(local))
        self.send_header("Last-Modified", modified)
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            body = gzip.compress(body, compresslevel=9, mtime=0)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.server.sent.append((path, len(body)))


def serve(folder, delays=None):
    """A web server of FOLDER on 127.0.0.1, in a thread, at a port (and so
    an origin) of its own; shutdown() ends it. Its `requests` are the paths
    asked for, `sent` the (path, bytes) of each answer; DELAYS holds the
    seconds to wait before answering a path."""
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.requests, server.sent, server.delays = [], [], dict(delays or {})
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def stop(server):
    """The server ended and its port closed: its origin is unreachable."""
    server.shutdown()
    server.server_close()
