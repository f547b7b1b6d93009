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
// tell the module its size; when only standard error is one, the module's
// standard output is this process's standard error, of that size, as the
// Unix program draws there; otherwise it draws nothing, as on Unix. The
// module writes to this process's descriptors itself, and its exit status
// is this process's. As the program does, the runner keeps Ctrl+C,
// Ctrl+\ and a hang-up from ending the run, and ends with 255 before any
// output when there is no memory for the module.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const WASI_FLAG = '--experimental-wasi-unstable-preview1';
// As a start-up that cannot set up its state ends.
const STARTUP_FAILURE = 255;

// The console's control events do not end the program: from here on the
// signals of Ctrl+C, Ctrl+\ and a hang-up reach a handler that does
// nothing, and the run goes on to its own end and status.
for (const signal of ['SIGINT', 'SIGQUIT', 'SIGHUP']) process.on(signal, () => {});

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
// The terminal that the module draws on as its standard output: this
// process's standard output, or else its standard error.
const terminal = [process.stdout, process.stderr].find((stream) => stream.isTTY);
const env = {};
if (terminal) {
  env.COLUMNS = String(terminal.columns);
  env.LINES = String(terminal.rows);
}
let bytes;
try {
  bytes = readFileSync(modulePath);
} catch (error) {
  process.stderr.write(`vorka-node.mjs: cannot read ${modulePath}: ${error.message}\n`
    + 'Build it with the wasm32-wasi preset, put it beside this file or name it in VORKA_WASM.\n');
  process.exit(STARTUP_FAILURE);
}
let status;
try {
  const wasi = new WASI({
    version: 'preview1',
    args: args.length > 0 ? ['vorka', commandTail(args)] : ['vorka'],
    env,
    stdout: terminal === process.stderr ? 2 : 1,
    returnOnExit: true,
  });
  const imports = typeof wasi.getImportObject === 'function'
    ? wasi.getImportObject()
    : { wasi_snapshot_preview1: wasi.wasiImport };
  const { instance } = await WebAssembly.instantiate(bytes, imports);
  status = wasi.start(instance);
} catch (error) {
  // No memory for the module's instance (or for what the run asks): the
  // program could not start, and says nothing, as it does itself.
  if (!(error instanceof RangeError)) throw error;
  status = STARTUP_FAILURE;
}
process.exitCode = status;
