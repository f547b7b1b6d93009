// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// The page: runs vorka.wasm on the command tail of the field (or of the
// address, index.html#/h ff) in an 80-column terminal, with the exit status
// beside it and the screen's lines as text below. Every edit runs a fresh
// instance on a cleared console. A classic script (see wasi.js).
"use strict";
(() => {
  const COLUMNS = 80;
  const ROWS = 25;

  const field = document.getElementById("tail");
  const statusOutput = document.getElementById("status");
  const screenText = document.getElementById("screen-text");
  const problem = document.getElementById("problem");

  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    // Output only: the keyboard stays with the page.
    disableStdin: true,
    cursorBlink: false,
    cursorInactiveStyle: "none",
    fontFamily: "monospace",
    fontSize: 15,
    // The console's own sixteen colours, in the terminal's order: the
    // program's light grey on black (SGR 37;40) looks as in a console.
    theme: {
      background: "#000000", foreground: "#c0c0c0", cursor: "#c0c0c0",
      black: "#000000", red: "#800000", green: "#008000", yellow: "#808000",
      blue: "#000080", magenta: "#800080", cyan: "#008080", white: "#c0c0c0",
      brightBlack: "#808080", brightRed: "#ff0000", brightGreen: "#00ff00", brightYellow: "#ffff00",
      brightBlue: "#0000ff", brightMagenta: "#ff00ff", brightCyan: "#00ffff", brightWhite: "#ffffff",
    },
  });
  term.open(document.getElementById("console"));
  // The emulator's hidden input would be a stop on the way through the page.
  if (term.textarea) term.textarea.tabIndex = -1;

  function showProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
  }

  // vorka.wasm beside the page; from file://, where Chromium fetches
  // nothing, the same bytes from vorka-wasm.js, which the build writes
  // (also where a server does not give vorka.wasm).
  let moduleSource = null;

  function bytesFromScript() {
    return new Promise((loaded, failed) => {
      const script = document.createElement("script");
      script.src = "vorka-wasm.js";
      script.onload = () => {
        const text = atob(globalThis.vorkaWasmBase64);
        loaded(Uint8Array.from(text, (c) => c.charCodeAt(0)));
      };
      script.onerror = () => failed(new Error("vorka-wasm.js could not be read"));
      document.head.appendChild(script);
    });
  }

  async function loadModule() {
    if (location.protocol !== "file:") {
      try {
        const response = await fetch("vorka.wasm");
        if (response.ok) {
          const module = await WebAssembly.compile(await response.arrayBuffer());
          moduleSource = "vorka.wasm";
          return module;
        }
      } catch {
        // vorka-wasm.js, below.
      }
    }
    const module = await WebAssembly.compile(await bytesFromScript());
    moduleSource = "vorka-wasm.js";
    return module;
  }

  // The tail in the address: everything after "#", URL-decoded.
  function tailFromAddress() {
    const raw = location.hash.slice(1);
    try {
      return decodeURIComponent(raw);
    } catch {
      return raw;
    }
  }

  function addressOf(tail) {
    const plain = location.pathname + location.search;
    if (tail === "") return plain;
    // Blanks and the like escaped; "/" and "?" kept, as the switches read.
    return plain + "#" + encodeURIComponent(tail).replace(/%2F/g, "/").replace(/%3F/g, "?");
  }

  function colour(isDefault, isPalette, value) {
    if (isDefault) return "default";
    return isPalette ? String(value) : "rgb" + value;
  }

  // The screen as the emulator holds it: each row's text and each cell's
  // colours ("default" or a palette number, foreground/background).
  function screen() {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < buffer.length; ++y) {
      const line = buffer.getLine(y);
      const colours = [];
      for (let x = 0; x < COLUMNS; ++x) {
        const cell = line.getCell(x);
        colours.push(colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor()) + "/" +
                     colour(cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor()));
      }
      rows.push({ text: line.translateToString(true), colours });
    }
    return rows;
  }

  function screenLines() {
    const lines = screen().map((row) => row.text);
    while (lines.length && lines[lines.length - 1] === "") lines.pop();
    return lines;
  }

  let modulePromise = null;
  let latest = 0;
  // ESC c: back to the console's initial state, as term.reset() does.
  const RESET = new Uint8Array([0x1b, 0x63]);
  let shown = { run: 0, tail: null, status: null };

  // For bench/web_page_bench.py: only the page sees when an edit arrives and
  // when its report reaches the screen. The last 100 runs started by an edit, in
  // ms from the input event to the module's end and to the animation frame
  // after the emulator parsed the bytes (queued after its own rendering).
  const timings = [];
  window.vorkaTimings = timings;

  async function run(tail, edited) {
    const number = ++latest;
    let status;
    const output = [];
    try {
      const module = await modulePromise;
      status = await VorkaWasi.run(module, {
        args: tail === "" ? ["vorka"] : ["vorka", tail],
        // A terminal of the console's size on standard output.
        env: ["COLUMNS=" + COLUMNS, "LINES=" + ROWS],
        write: (fd, bytes) => output.push(bytes),
      });
    } catch (error) {
      if (number === latest) showProblem("The program could not run: " + error.message);
      return;
    }
    const ran = performance.now();
    // A later edit has started its own run.
    if (number !== latest) return;
    problem.hidden = true;
    // The emulator parses what it is given later, in order: the console is
    // cleared by the reset sequence (ESC c) at the head of the run's own
    // bytes, so that it follows whatever an earlier run wrote, and one write
    // tells when the whole is parsed.
    const bytes = new Uint8Array(output.reduce((size, part) => size + part.length, RESET.length));
    bytes.set(RESET);
    output.reduce((at, part) => (bytes.set(part, at), at + part.length), RESET.length);
    await new Promise((parsed) => term.write(bytes, parsed));
    if (number !== latest) return;
    statusOutput.textContent = String(status);
    screenText.textContent = screenLines().join("\n");
    shown = { run: number, tail, status };
    if (edited === undefined) return;
    requestAnimationFrame(() => {
      timings.push({ run: number, tail, ran: ran - edited, drawn: performance.now() - edited });
      if (timings.length > 100) timings.shift();
    });
  }

  field.addEventListener("input", () => {
    const edited = performance.now();
    history.replaceState(null, "", addressOf(field.value));
    run(field.value, edited);
  });
  document.getElementById("command").addEventListener("submit", (event) => {
    event.preventDefault();
    run(field.value);
  });
  window.addEventListener("hashchange", () => {
    field.value = tailFromAddress();
    run(field.value);
  });

  // For the page's checks: what the console shows, after which run.
  window.vorkaScreen = () => ({
    run: shown.run,
    tail: shown.tail,
    status: shown.status,
    moduleSource,
    rows: screen(),
    lines: screenLines(),
    cursor: [term.buffer.active.cursorX, term.buffer.active.cursorY],
  });

  modulePromise = loadModule();
  field.value = tailFromAddress();
  field.focus();
  run(field.value);
})();
