// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// A bare WASI host for tests/e2e/wasm_test.py, which shows how the module
// takes what any host gives it, beside web/vorka-node.mjs:
//   node --no-warnings --experimental-wasi-unstable-preview1 wasi_host.mjs MODULE JSON
// JSON: {"args": [...], "env": {...}, "hugeArgs": bool}, given to the
// module as they are; hugeArgs makes the host claim arguments of nearly
// 4 GiB, which no memory holds. The module writes to this process's
// descriptors; at its end a line of JSON goes to stderr: its exit status
// and whether its memory grew, which only the heap makes it do.
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const [modulePath, json] = process.argv.slice(2);
const options = JSON.parse(json);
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
process.stderr.write(`${JSON.stringify({ status, grew: memory.buffer.byteLength > bytesBefore })}\n`);
