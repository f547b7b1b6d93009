// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// The page: runs vorka.wasm on the command tail of the field (or of the
// address, index.html#/h ff) on the module's own screen buffer, of 25 rows
// and as many columns as the page has room for (80 at most), and shows its
// cells as text in the console: every edit runs a fresh instance on a
// blank screen, and its report is drawn before the browser paints again.
// Beside it the exit status, copy buttons for the four values, a hint when
// the tail looks like another tool's syntax, and, once the tail stops
// changing, a short announcement of the result for screen readers. A
// classic script (see wasi.js).
"use strict";
(() => {
  const ROWS = 25;
  const MOST_COLUMNS = 80;
  const FEWEST_COLUMNS = 20;
  // The program's colours, light grey on black: cells in them are plain
  // text, others spans of their colours.
  const PLAIN = 7;
  // The tail has stopped changing when no edit came for this long.
  const SETTLED_MS = 700;
  // The screen buffer as the module lays it out (src/platform/standin/
  // screen_buffer.h): columns, rows, the cursor's x and y (16 bits each),
  // a flag for each of 256 rows, then the cells, a glyph and colours each.
  const FLAGS_AT = 8;
  const CELLS_AT = FLAGS_AT + 256;
  // The console's rows, in ems of its font (style.css).
  const LINE_HEIGHT = 1.25;
  const FIELDS = ["binary", "octal", "decimal", "hexadecimal"];
  // The report's lines, as the program labels them.
  const LABELS = { binary: "Binary ", octal: "Octal ", decimal: "Decimal ", hexadecimal: "Hexadecimal " };

  const $ = (id) => document.getElementById(id);
  const field = $("tail");
  const statusOutput = $("status");
  const statusNote = $("status-note");
  const hint = $("hint");
  const frame = $("console-frame");
  const consoleText = $("console");
  const announcement = $("announcement");
  const copied = $("copied");
  const problem = $("problem");
  const copyButtons = Array.from(document.querySelectorAll("button[data-field]"));
  const statusText = document.createTextNode(statusOutput.textContent);
  statusOutput.replaceChildren(statusText);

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

  // ---------------------------------------------------------------- the console

  // As many columns as the page has room for at the console's font, a
  // cell being the width of "0" (the unit ch).
  const measure = document.createElement("canvas").getContext("2d");
  const page = frame.parentElement;
  function columnsThatFit() {
    const style = getComputedStyle(consoleText);
    measure.font = style.fontSize + " " + style.fontFamily;
    const cell = measure.measureText("0").width;
    const pageStyle = getComputedStyle(page);
    const frameStyle = getComputedStyle(frame);
    const room = page.clientWidth - parseFloat(pageStyle.paddingLeft) - parseFloat(pageStyle.paddingRight) -
      (frame.offsetWidth - frame.clientWidth) - parseFloat(frameStyle.paddingLeft) - parseFloat(frameStyle.paddingRight);
    return Math.max(FEWEST_COLUMNS, Math.min(MOST_COLUMNS, Math.floor(room / cell)));
  }

  let columns = MOST_COLUMNS;

  // The screen buffer that the run left in the instance's memory: each
  // row's glyphs as a string of the whole row, the colours of each cell,
  // which rows go on below, the cursor.
  function readScreen(exports) {
    const buffer = exports.memory.buffer;
    const at = exports.vorka_console.value;
    const [width, height, x, y] = new Uint16Array(buffer, at, 4);
    const cells = new Uint16Array(buffer, at + CELLS_AT, 2 * width * height);
    const row = new Uint16Array(width);
    const attributes = new Uint8Array(width * height);
    const rows = [];
    let plain = true;
    for (let r = 0, c = 0; r < height; ++r) {
      for (let x = 0; x < width; ++x, ++c) {
        row[x] = cells[2 * c];
        attributes[c] = cells[2 * c + 1];
        if (attributes[c] !== PLAIN) plain = false;
      }
      rows.push(String.fromCharCode.apply(null, row));
    }
    return {
      columns: width,
      rows,
      attributes,
      plain,
      cursor: [x, y],
      continues: new Uint8Array(buffer, at + FLAGS_AT, height).slice(),
    };
  }

  // How far a row is shown: to its last cell that is not a blank in the
  // program's colours, or the whole row when its line goes on below (so
  // that copying keeps it whole).
  function shownLength(screen, y) {
    if (screen.continues[y]) return screen.columns;
    const text = screen.rows[y];
    let end = text.length;
    while (end > 0 && text.charCodeAt(end - 1) === 0x20 &&
           screen.attributes[y * screen.columns + end - 1] === PLAIN) {
      --end;
    }
    return end;
  }

  // The console's text: the screen's rows, one a line. In the program's
  // colours, all of it is one text node; a cell in other colours is a span
  // of its own. The cursor is a mark laid over its cell, apart from the
  // text. The line breaks after a row whose line goes on below are noted:
  // a copy leaves them out, as a terminal copies a wrapped line whole.
  const cursorMark = document.createElement("span");
  cursorMark.className = "cursor";
  cursorMark.setAttribute("aria-hidden", "true");
  const plainText = document.createTextNode("");
  let coloured = true;  // until the first draw
  let shownText = "";
  let softBreaks = new Set();

  function draw(screen) {
    const parts = [];
    const breaks = new Set();
    let length = 0;
    for (let y = 0; y < screen.rows.length; ++y) {
      if (y > 0) {
        if (screen.continues[y - 1]) breaks.add(length);
        parts.push("\n");
        ++length;
      }
      const shown = screen.rows[y].slice(0, shownLength(screen, y));
      parts.push(shown);
      length += shown.length;
    }
    const text = parts.join("");
    if (screen.plain) {
      if (plainText.data !== text) plainText.data = text;
      if (coloured) consoleText.replaceChildren(plainText, cursorMark);
      coloured = false;
    } else {
      consoleText.replaceChildren(...colouredNodes(screen), cursorMark);
      coloured = true;
    }
    const left = screen.cursor[0] + "ch";
    const top = screen.cursor[1] * LINE_HEIGHT + "em";
    // Styles set only when they change, which costs the frame nothing.
    if (cursorMark.style.left !== left) cursorMark.style.left = left;
    if (cursorMark.style.top !== top) cursorMark.style.top = top;
    shownText = text;
    softBreaks = breaks;
  }

  // The console's text with a span for each run of cells in colours other
  // than the program's.
  function colouredNodes(screen) {
    const runs = [];
    const add = (colours, text) => {
      const last = runs[runs.length - 1];
      if (last && last.colours === colours) {
        last.text += text;
      } else {
        runs.push({ colours, text });
      }
    };
    for (let y = 0; y < screen.rows.length; ++y) {
      if (y > 0) add(PLAIN, "\n");
      const length = shownLength(screen, y);
      for (let x = 0; x < length; ++x) add(screen.attributes[y * screen.columns + x], screen.rows[y][x]);
    }
    return runs.map(({ colours, text }) => {
      if (colours === PLAIN) return document.createTextNode(text);
      const span = document.createElement("span");
      span.className = "f" + (colours & 15) + " b" + (colours >> 4);
      span.textContent = text;
      return span;
    });
  }

  // The lines that the program drew, each wrapped line whole, without the
  // blanks at their ends, and without the empty rows at the screen's end.
  function linesOf(screen) {
    const lines = [];
    let line = "";
    screen.rows.forEach((row, y) => {
      line += row;
      if (!screen.continues[y]) {
        lines.push(line.trimEnd());
        line = "";
      }
    });
    while (lines.length && lines[lines.length - 1] === "") lines.pop();
    return lines;
  }

  // A copy from the console: what is selected, each wrapped line whole.
  consoleText.addEventListener("copy", (event) => {
    const selection = getSelection();
    if (selection.rangeCount === 0 || selection.isCollapsed) return;
    const range = selection.getRangeAt(0);
    if (!consoleText.contains(range.startContainer) || !consoleText.contains(range.endContainer)) return;
    const before = document.createRange();
    before.selectNodeContents(consoleText);
    before.setEnd(range.startContainer, range.startOffset);
    const start = before.toString().length;
    const end = start + range.toString().length;
    let text = "";
    for (let at = start; at < end; ++at) if (!softBreaks.has(at)) text += shownText[at];
    event.clipboardData.setData("text/plain", text);
    event.preventDefault();
  });

  // ---------------------------------------------------------------- what the run shows

  // The report's four values, or null: the usage text, or nothing drawn.
  function valuesOf(lines) {
    const values = {};
    for (const name of FIELDS) {
      const line = lines.find((l) => l.startsWith(LABELS[name]));
      if (!line) return null;
      values[name] = line.slice(line.indexOf(":") + 1).trim();
    }
    return values;
  }

  function describe(lines, values, status) {
    const end = " Exit status " + status + ".";
    if (values) {
      return "Binary " + values.binary + ", octal " + values.octal + ", decimal " + values.decimal +
        ", hexadecimal " + values.hexadecimal + "." + end;
    }
    if (lines.some((line) => line.startsWith("USAGE"))) return "Usage text." + end;
    return "No value: nothing drawn." + end;
  }

  // The status with all 32 bits, as the Windows console gives it; what a
  // POSIX shell would show of it.
  function statusNoteOf(status) {
    const low = status & 0xFF;
    if (low === status) return "the same on Windows and in a Linux shell";
    return "all 32 bits, as Windows gives them; a Linux shell keeps the low 8 bits: " + low;
  }

  // The command tail read as the program reads it (src/front): its
  // arguments, blank-separated or in double quotes; the last base switch;
  // the first other argument, without blanks at its ends, is the value.
  function readTail(tail) {
    const words = [];
    for (let at = 0; at < tail.length;) {
      while (tail[at] === " ") ++at;
      if (at >= tail.length) break;
      if (tail[at] === '"') {
        const closing = tail.indexOf('"', at + 1);
        const end = closing < 0 ? tail.length : closing;
        if (end > at + 1 || at + 1 === tail.length) words.push(tail.slice(at + 1, end));
        at = closing < 0 ? tail.length : closing + 1;
        continue;
      }
      let end = at;
      while (end < tail.length && tail[end] !== " ") ++end;
      words.push(tail.slice(at, end));
      at = end;
    }
    let base = "d";
    let value = "";
    for (const word of words) {
      const letter = (word[0] === "/" || word[0] === "-") ? (word[1] || "").toLowerCase() : "";
      if ("bodh".includes(letter) && letter) {
        base = letter;
      } else if (!value) {
        value = word.trim();
      }
    }
    return { base, value, help: tail.includes("/?") || tail.includes("-?") };
  }

  const SWITCH_OF = { x: "/h", b: "/b", o: "/o" };
  const PREFIX_OF = { x: "&H", b: "&B", o: "&O" };

  // A word on how Vorka reads a tail that looks like another tool's
  // syntax: its parts, text and, in arrays, code; none for another tail.
  function hintFor(tail) {
    const { base, value, help } = readTail(tail);
    if (help || !value) return [];
    if (value.startsWith("'") || value.endsWith("'")) {
      return ["The single quotes are a shell's: here the tail reaches Vorka as typed, so they " +
        "are part of the value, which then holds no number. Leave them out: ",
      [value.replace(/^'|'$/g, "")], "."];
    }
    const prefixed = /^[+-]?0([xbo])(.*)$/i.exec(value);
    // 0b is hexadecimal digits with /h.
    if (prefixed && !(base === "h" && prefixed[1].toLowerCase() === "b")) {
      const kind = prefixed[1].toLowerCase();
      const digits = prefixed[2];
      return ["Vorka does not read the prefix ", ["0" + prefixed[1]], ": it reads a number in " +
        "its own syntax, so ", [value], " is the number 0 followed by text. Type ",
      [SWITCH_OF[kind] + " " + digits], ", or ", [PREFIX_OF[kind] + digits], "."];
    }
    if (base === "d" && /^[0-9a-f]+h$/i.test(value)) {
      const digits = value.slice(0, -1);
      return ["Vorka does not read a trailing h: the value is read in decimal, up to the first " +
        "character that is not a decimal digit. For hexadecimal, type ", ["/h " + digits], ", or ",
      ["&H" + digits], "."];
    }
    if (base === "d" && /^[a-f][0-9a-f]*$/i.test(value)) {
      return ["Vorka reads the value in decimal unless told otherwise, and ", [value],
        " starts with no decimal digit, so it gives 0. For hexadecimal, type ", ["/h " + value],
        ", or ", ["&H" + value], "."];
    }
    return [];
  }

  function showHint(parts) {
    hint.replaceChildren(...parts.map((part) => {
      if (typeof part === "string") return part;
      const code = document.createElement("code");
      code.textContent = part[0];
      return code;
    }));
    hint.hidden = parts.length === 0;
  }

  // ---------------------------------------------------------------- runs

  let modulePromise = null;
  let module = null;
  let latest = 0;
  let shown = { run: 0, tail: null, status: null, screen: null, values: null };

  // For bench/web_page_bench.py: only the page sees when a keystroke
  // arrives and when its report reaches the screen. The last 100 runs
  // started by an edit, in ms from the input event's time stamp to the
  // module's end, to the report put into the page, and to the animation
  // frame that paints it; and window.vorkaFirstDrawn.
  const timings = [];
  window.vorkaTimings = timings;

  let settling = 0;

  function announce(text) {
    // The same words again are still news: the region is emptied first.
    if (announcement.textContent === text) announcement.textContent = "";
    requestAnimationFrame(() => { announcement.textContent = text; });
  }

  // What a run shows beside its console, in the same frame: the status
  // explained, the copy buttons, the hint. Only what changes is set.
  function showBeside(tail, status, values) {
    const note = "(" + statusNoteOf(status) + ")";
    if (statusNote.textContent !== note) statusNote.textContent = note;
    for (const button of copyButtons) {
      const value = values ? values[button.dataset.field] : "";
      const label = "Copy the " + button.dataset.field + " value" + (values ? ", " + value : "");
      if (button.disabled !== !values) button.disabled = !values;
      if (button.title !== value) button.title = value;
      if (button.getAttribute("aria-label") !== label) button.setAttribute("aria-label", label);
    }
    const parts = hintFor(tail);
    const key = JSON.stringify(parts);
    if (hint.dataset.shown !== key) {
      hint.dataset.shown = key;
      showHint(parts);
    }
  }

  // What a run changes outside the page, just after the frame that paints
  // its report: the title, the address after an edit; and, once the tail
  // has stopped changing, the announcement.
  function showAfter(number, tail, status, screen, lines, values, edited) {
    // A later run shows its own.
    if (number !== latest) return;
    document.title = tail === "" ? "Vorka - The Base Converter" : "vorka " + tail + " - Vorka";
    if (edited) history.replaceState(null, "", addressOf(tail));
    clearTimeout(settling);
    settling = setTimeout(() => announce(describe(lines, values, status)), SETTLED_MS);
    shown = { run: number, tail, status, screen, lines, values };
  }

  function run(tail, edited) {
    const number = ++latest;
    let result;
    try {
      result = VorkaWasi.run(module, {
        args: tail === "" ? ["vorka"] : ["vorka", tail],
        // The module's own screen buffer, shown here as its console.
        env: ["VORKA_CONSOLE=" + columns + "x" + ROWS],
      });
    } catch (error) {
      showProblem("The program could not run: " + error.message);
      return;
    }
    const ran = performance.now();
    if (!problem.hidden) problem.hidden = true;
    const screen = readScreen(result.exports);
    draw(screen);
    statusText.data = String(result.status);
    const lines = linesOf(screen);
    const values = valuesOf(lines);
    showBeside(tail, result.status, values);
    const put = performance.now();
    requestAnimationFrame(() => {
      // The first report's frame, in ms from the start of the page's load.
      if (window.vorkaFirstDrawn === undefined) window.vorkaFirstDrawn = performance.now();
      if (edited !== undefined) {
        timings.push({ run: number, tail, ran: ran - edited, put: put - edited, drawn: performance.now() - edited });
        if (timings.length > 100) timings.shift();
      }
      setTimeout(() => showAfter(number, tail, result.status, screen, lines, values, edited !== undefined));
    });
  }

  // Runs once the module is at hand; what is asked before runs then.
  let pending = null;
  function request(tail, edited) {
    if (module) {
      run(tail, edited);
    } else {
      pending = tail;
      if (edited !== undefined) history.replaceState(null, "", addressOf(tail));
    }
  }

  // An edit: its time, when the browser took the key, is the keystroke's.
  field.addEventListener("input", (event) => request(field.value, event.timeStamp));
  $("command").addEventListener("submit", (event) => {
    event.preventDefault();
    request(field.value);
  });
  window.addEventListener("hashchange", () => {
    field.value = tailFromAddress();
    request(field.value);
  });

  // Escape takes the keyboard back to the field from anywhere; a key that
  // types, pressed on the console, goes to the field.
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && document.activeElement !== field) {
      field.focus();
      event.preventDefault();
    }
  });
  consoleText.addEventListener("keydown", (event) => {
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) field.focus();
  });

  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // Where the clipboard API is refused, the copy command of a selection.
      const scratch = document.createElement("textarea");
      scratch.value = text;
      scratch.setAttribute("readonly", "");
      scratch.className = "visually-hidden";
      document.body.appendChild(scratch);
      scratch.select();
      const done = document.execCommand("copy");
      scratch.remove();
      return done;
    }
  }

  for (const button of copyButtons) {
    button.addEventListener("click", async () => {
      if (!shown.values) return;
      const name = button.dataset.field;
      const value = shown.values[name];
      copied.textContent = (await copyText(value))
        ? "Copied the " + name + " value, " + value + "."
        : "The " + name + " value could not be copied.";
    });
  }

  // The console's width follows the page's: the program draws again, as
  // on a console of the new width.
  function fit() {
    const fitting = columnsThatFit();
    if (fitting === columns && consoleText.style.width) return false;
    columns = fitting;
    consoleText.style.width = columns + "ch";
    consoleText.style.height = ROWS * LINE_HEIGHT + "em";
    return true;
  }
  new ResizeObserver(() => {
    if (fit() && module && shown.tail !== null) run(shown.tail);
  }).observe(page);

  // For the page's checks: what the console shows, after which run.
  window.vorkaScreen = () => {
    const screen = shown.screen;
    const rows = [];
    for (let y = 0; screen && y < screen.rows.length; ++y) {
      const colours = Array.from(screen.attributes.subarray(y * screen.columns, (y + 1) * screen.columns),
        (a) => (a & 15) + "/" + (a >> 4));
      rows.push({ text: screen.rows[y].trimEnd(), colours });
    }
    return {
      run: shown.run,
      tail: shown.tail,
      status: shown.status,
      moduleSource,
      columns: screen ? screen.columns : 0,
      rows,
      continues: screen ? Array.from(screen.continues) : [],
      lines: shown.lines || [],
      values: shown.values,
      cursor: screen ? screen.cursor : null,
    };
  };

  // What was typed before the page was ready stays, and is what runs;
  // else the address's tail.
  if (field.value === "") {
    field.value = tailFromAddress();
  } else {
    history.replaceState(null, "", addressOf(field.value));
  }
  if (document.activeElement === document.body) field.focus();
  fit();
  pending = field.value;
  modulePromise = loadModule();
  modulePromise.then((compiled) => {
    module = compiled;
    request(pending);
  }, (error) => showProblem("The program could not be loaded: " + error.message));

  // Installable, and reloading offline, where the page is served.
  if (location.protocol === "http:" || location.protocol === "https:") {
    const manifest = document.createElement("link");
    manifest.rel = "manifest";
    manifest.href = "manifest.webmanifest";
    document.head.appendChild(manifest);
    if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
  }
})();
