#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Runs vorka.wasm under Node's WASI as the Unix program runs:
//   node web/vorka-node.mjs [ARGUMENTS...]
// The module is vorka.wasm beside this file, or the file VORKA_WASM names.
// The arguments become the command tail as the Unix program rebuilds it
// (src/platform/standin/command_line_posix.cc): joined by blanks, each one
// that is empty or holds a blank in double quotes; the module takes the
// tail as it stands. When standard output is a terminal, COLUMNS and LINES
// tell the module its size; otherwise it draws nothing, as on Unix. The
// module writes to this process's descriptors itself, and its exit status
// is this process's.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const WASI_FLAG = '--experimental-wasi-unstable-preview1';

// Node before 20 has node:wasi only behind a flag: the runner starts again
// with it, on the same descriptors.
async function loadWasi() {
  try {
    return (await import('node:wasi')).WASI;
  } catch (error) {
    if (process.execArgv.includes(WASI_FLAG)) throw error;
    const again = spawnSync(process.execPath,
      [...process.execArgv, WASI_FLAG, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
      { stdio: 'inherit' });
    process.exit(again.status ?? 1);
  }
}

function commandTail(args) {
  return args.map((arg) => (arg === '' || arg.includes(' ') ? `"${arg}"` : arg)).join(' ');
}

// WASI is experimental in Node, which says so on stderr: the terminal that
// the module draws on is no place for that line.
process.removeAllListeners('warning');
process.on('warning', (warning) => {
  if (warning.name !== 'ExperimentalWarning') process.stderr.write(`${warning}\n`);
});

const WASI = await loadWasi();
const modulePath = process.env.VORKA_WASM || join(dirname(fileURLToPath(import.meta.url)), 'vorka.wasm');
const args = process.argv.slice(2);
const env = {};
if (process.stdout.isTTY) {
  env.COLUMNS = String(process.stdout.columns);
  env.LINES = String(process.stdout.rows);
}
const wasi = new WASI({
  version: 'preview1',
  args: args.length > 0 ? ['vorka', commandTail(args)] : ['vorka'],
  env,
  returnOnExit: true,
});
const imports = typeof wasi.getImportObject === 'function'
  ? wasi.getImportObject()
  : { wasi_snapshot_preview1: wasi.wasiImport };
let bytes;
try {
  bytes = readFileSync(modulePath);
} catch (error) {
  // As a start-up that cannot set up its state ends: 255, before output.
  process.stderr.write(`vorka-node.mjs: cannot read ${modulePath}: ${error.message}\n`
    + 'Build it with the wasm32-wasi preset, put it beside this file or name it in VORKA_WASM.\n');
  process.exit(255);
}
const { instance } = await WebAssembly.instantiate(bytes, imports);
process.exitCode = wasi.start(instance);
