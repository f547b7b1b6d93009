# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The web page in Debian's headless Chromium, driven by chromedriver through
Selenium, and a web server of its own on 127.0.0.1: shared by the page's
check (tests/e2e/web_page_test.py) and its benchmark
(bench/web_page_bench.py)."""
import functools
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

    def __init__(self, work):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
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


class Handler(http.server.SimpleHTTPRequestHandler):
    """Serves the page's folder and notes every path asked for."""
    requests = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        Handler.requests.append(urllib.parse.urlsplit(self.path).path)
        super().do_GET()


def serve(folder):
    """A web server of FOLDER on 127.0.0.1, in a thread; shutdown() ends it."""
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
