// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// Replays bytes in the headless xterm.js emulator and tells what it shows.
// Reads JSON from stdin: {columns, rows, chunks: [base64, ...]}. Writes JSON:
// every row of the scrollback and the screen with its text, whether it
// continues the row above through a wrap, and each cell's colours ("default"
// or a palette number, foreground/background); and the cursor on the screen.
"use strict";
const { Terminal } = require("@xterm/headless");

function colour(isDefault, isPalette, value) {
  if (isDefault) return "default";
  return isPalette ? String(value) : "rgb" + value;
}

let input = "";
process.stdin.on("data", (chunk) => { input += chunk; });
process.stdin.on("end", async () => {
  const job = JSON.parse(input);
  const term = new Terminal({ cols: job.columns, rows: job.rows, scrollback: 10000,
                              allowProposedApi: true });
  for (const chunk of job.chunks) {
    await new Promise((done) => term.write(Buffer.from(chunk, "base64"), done));
  }
  const buffer = term.buffer.active;
  const rows = [];
  for (let i = 0; i < buffer.length; ++i) {
    const line = buffer.getLine(i);
    const colours = [];
    for (let x = 0; x < job.columns; ++x) {
      const cell = line.getCell(x);
      colours.push(colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor()) + "/" +
                   colour(cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor()));
    }
    rows.push({ text: line.translateToString(false), wrapped: line.isWrapped, colours });
  }
  process.stdout.write(JSON.stringify({ rows, cursor: [buffer.cursorX, buffer.cursorY] }));
});
