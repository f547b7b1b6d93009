// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// The floor of bench/web_page_bench.py: a page that runs the same module
// as the web page, on the same screen buffer of 80x25, and writes the
// screen's rows as lines into a <pre>, and nothing else. It keeps the same
// timings (window.vorkaTimings, window.vorkaFirstDrawn) and answers the
// same window.vorkaScreen() as far as the benchmark reads it. It goes
// into a copy of the page's folder, beside wasi.js and the module.
"use strict";
(() => {
  const field = document.getElementById("tail");
  const text = document.getElementById("lines");
  const timings = [];
  window.vorkaTimings = timings;
  let module = null;
  let latest = 0;
  let shown = { run: 0, tail: null, status: null, lines: [] };

  async function loadModule() {
    if (location.protocol !== "file:") {
      const response = await fetch("vorka.wasm");
      return WebAssembly.compile(await response.arrayBuffer());
    }
    await new Promise((loaded, failed) => {
      const script = document.createElement("script");
      script.src = "vorka-wasm.js";
      script.onload = loaded;
      script.onerror = failed;
      document.head.appendChild(script);
    });
    const bytes = atob(globalThis.vorkaWasmBase64);
    return WebAssembly.compile(Uint8Array.from(bytes, (c) => c.charCodeAt(0)));
  }

  function run(tail, edited) {
    const number = ++latest;
    const { status, exports } = VorkaWasi.run(module, {
      args: tail === "" ? ["vorka"] : ["vorka", tail],
      env: ["VORKA_CONSOLE=80x25"],
    });
    const ran = performance.now();
    const buffer = exports.memory.buffer;
    const at = exports.vorka_console.value;
    const [columns, rows] = new Uint16Array(buffer, at, 2);
    const cells = new Uint16Array(buffer, at + 8 + 256, 2 * columns * rows);
    const lines = [];
    for (let y = 0; y < rows; ++y) {
      let line = "";
      for (let x = 0; x < columns; ++x) line += String.fromCharCode(cells[2 * (y * columns + x)]);
      lines.push(line.trimEnd());
    }
    text.textContent = lines.join("\n");
    shown = { run: number, tail, status, lines };
    const put = performance.now();
    requestAnimationFrame(() => {
      if (window.vorkaFirstDrawn === undefined) window.vorkaFirstDrawn = performance.now();
      if (edited === undefined) return;
      timings.push({ run: number, tail, ran: ran - edited, put: put - edited, drawn: performance.now() - edited });
      if (timings.length > 100) timings.shift();
    });
  }

  field.addEventListener("input", (event) => run(field.value, event.timeStamp));
  window.vorkaScreen = () => ({ run: shown.run, tail: shown.tail, status: shown.status, lines: shown.lines });
  loadModule().then((compiled) => {
    module = compiled;
    run(field.value);
  });
})();
