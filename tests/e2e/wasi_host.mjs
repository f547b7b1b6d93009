// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// A bare WASI host for tests/e2e/wasm_test.py and wasm_screen_test.py,
// which shows how the module takes what any host gives it, beside
// web/vorka-node.mjs:
//   node --no-warnings --experimental-wasi-unstable-preview1 wasi_host.mjs MODULE JSON
// JSON (or "-": read from standard input): {"args": [...], "env": {...},
// "hugeArgs": bool, "screen": bool}, given to the module as they are;
// hugeArgs makes the host claim arguments of nearly 4 GiB, which no memory
// holds. The module writes to this process's descriptors; at its end a
// line of JSON goes to stderr: its exit status and whether its memory
// grew, which only the heap makes it do, and with "screen" the screen
// buffer that the module exports (src/platform/standin/screen_buffer.h).
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const [modulePath, json] = process.argv.slice(2);
const options = JSON.parse(json === '-' ? readFileSync(0, 'utf8') : json);
const wasi = new WASI({ version: 'preview1', args: options.args, env: options.env, returnOnExit: true });
const imports = typeof wasi.getImportObject === 'function'
  ? wasi.getImportObject()
  : { wasi_snapshot_preview1: wasi.wasiImport };
let memory = null;
if (options.hugeArgs) {
  imports.wasi_snapshot_preview1 = {
    ...imports.wasi_snapshot_preview1,
    args_sizes_get(countAt, bytesAt) {
      const view = new DataView(memory.buffer);
      view.setUint32(countAt, 1, true);
      view.setUint32(bytesAt, 0xFFFFFFF0, true);
      return 0;
    },
  };
}
const { instance } = await WebAssembly.instantiate(readFileSync(modulePath), imports);
memory = instance.exports.memory;
const bytesBefore = memory.buffer.byteLength;
const status = wasi.start(instance);
const report = { status, grew: memory.buffer.byteLength > bytesBefore };
if (options.screen) {
  // As screen_buffer.h lays it out: columns, rows, the cursor's x and y, a
  // flag for each of 256 rows, then the cells, a glyph and colours each.
  const at = instance.exports.vorka_console.value;
  const [columns, rows, x, y] = new Uint16Array(memory.buffer, at, 4);
  const cells = new Uint16Array(memory.buffer, at + 8 + 256, 2 * columns * rows);
  const row = (n, part) => Array.from(cells.subarray(2 * n * columns, 2 * (n + 1) * columns))
    .filter((_, i) => i % 2 === part);
  report.screen = {
    columns,
    rows,
    cursor: [x, y],
    continues: Array.from(new Uint8Array(memory.buffer, at + 8, rows)),
    text: Array.from({ length: rows }, (_, n) => String.fromCharCode(...row(n, 0))),
    attributes: Array.from({ length: rows }, (_, n) => row(n, 1)),
  };
}
process.stderr.write(`${JSON.stringify(report)}\n`);
