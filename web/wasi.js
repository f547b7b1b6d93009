// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// The little of WASI preview1 that a run of a command module needs in the
// browser: its arguments and environment, writes to standard output and
// error handed on as bytes, and its exit with its status, all 32 bits.
// Every other call answers ENOSYS, and every descriptor from 3 on EBADF, so
// the C library's start-up (which asks for preopened folders from 3 on)
// finds none.
// A classic script, not an ES module: Chromium refuses module scripts from
// file://, and the page must open from disk. It defines globalThis.VorkaWasi.
"use strict";
globalThis.VorkaWasi = (() => {
  const SUCCESS = 0;
  const EBADF = 8;
  const ENOSYS = 52;

  // proc_exit unwinds the module's stack by this marker, caught by run().
  class ProcessExit {
    constructor(status) { this.status = status; }
  }

  const encoder = new TextEncoder();

  // Strings as the C library wants them: UTF-8, each ended by a NUL.
  function encodeAll(strings) {
    return strings.map((s) => encoder.encode(s + "\0"));
  }

  function sizesGet(memory, encoded) {
    return (countPointer, sizePointer) => {
      const view = new DataView(memory().buffer);
      view.setUint32(countPointer, encoded.length, true);
      view.setUint32(sizePointer, encoded.reduce((sum, e) => sum + e.length, 0), true);
      return SUCCESS;
    };
  }

  function valuesGet(memory, encoded) {
    return (pointers, buffer) => {
      const view = new DataView(memory().buffer);
      const bytes = new Uint8Array(memory().buffer);
      let at = buffer;
      encoded.forEach((e, i) => {
        view.setUint32(pointers + 4 * i, at, true);
        bytes.set(e, at);
        at += e.length;
      });
      return SUCCESS;
    };
  }

  // Runs the module's _start once in a fresh instance of the compiled
  // module, at once:
  //   {args: [...], env: ["NAME=value", ...], write(fd, bytes) if wanted}
  // and returns its exit status and the instance's exports, whose memory
  // holds what the run left; a trap throws.
  function run(module, { args, env, write }) {
    let instance = null;
    const memory = () => instance.exports.memory;
    const argv = encodeAll(args);
    const environ = encodeAll(env);
    const calls = {
      args_sizes_get: sizesGet(memory, argv),
      args_get: valuesGet(memory, argv),
      environ_sizes_get: sizesGet(memory, environ),
      environ_get: valuesGet(memory, environ),
      fd_write(fd, iovs, iovsLength, writtenPointer) {
        if (fd !== 1 && fd !== 2) return EBADF;
        const view = new DataView(memory().buffer);
        let written = 0;
        for (let i = 0; i < iovsLength; ++i) {
          const base = view.getUint32(iovs + 8 * i, true);
          const length = view.getUint32(iovs + 8 * i + 4, true);
          // A copy: the module's memory may grow and move.
          if (write) write(fd, new Uint8Array(memory().buffer, base, length).slice());
          written += length;
        }
        view.setUint32(writtenPointer, written, true);
        return SUCCESS;
      },
      fd_prestat_get: () => EBADF,
      fd_prestat_dir_name: () => EBADF,
      proc_exit(status) { throw new ProcessExit(status); },
    };
    // Whatever else the module imports from WASI answers ENOSYS.
    const wasi = new Proxy(calls, {
      get: (target, name) => (name in target ? target[name] : () => ENOSYS),
    });
    instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi });
    let status = 0;
    try {
      instance.exports._start();
    } catch (thrown) {
      if (!(thrown instanceof ProcessExit)) throw thrown;
      status = thrown.status;
    }
    return { status, exports: instance.exports };
  }

  return { run };
})();
