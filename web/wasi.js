// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// The little of WASI preview1 that a run of a command module needs in the
// browser: its arguments and environment, writes to standard output and
// error collected as bytes, and its exit. Every other call answers ENOSYS,
// and every descriptor but 0, 1 and 2 EBADF, so the C library's start-up
// (which asks for preopened folders from 3 on) finds none.
// A classic script, not an ES module: Chromium refuses module scripts from
// file://, and the page must open from disk. It defines globalThis.VorkaWasi.
"use strict";
globalThis.VorkaWasi = (() => {
  const SUCCESS = 0;
  const EBADF = 8;
  const ENOSYS = 52;
  const ESPIPE = 70;
  const CHARACTER_DEVICE = 2;
  // Every right but fd_seek (bit 2) and fd_tell (bit 5).
  const TERMINAL_RIGHTS = 0x1fffffffn & ~((1n << 2n) | (1n << 5n));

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

  // Runs the module's _start once in a fresh instance:
  //   {args: [...], env: ["NAME=value", ...], write(fd, bytes)}
  // and resolves to its exit status; a trap rejects.
  async function run(module, { args, env, write }) {
    let instance = null;
    const memory = () => instance.exports.memory;
    const argv = encodeAll(args);
    const environ = encodeAll(env);
    const standard = (fd) => fd >= 0 && fd <= 2;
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
          write(fd, new Uint8Array(memory().buffer, base, length).slice());
          written += length;
        }
        view.setUint32(writtenPointer, written, true);
        return SUCCESS;
      },
      fd_read(fd, iovs, iovsLength, readPointer) {
        if (fd !== 0) return EBADF;
        // Standard input is at its end: the page types nothing into a run.
        new DataView(memory().buffer).setUint32(readPointer, 0, true);
        return SUCCESS;
      },
      fd_fdstat_get(fd, pointer) {
        if (!standard(fd)) return EBADF;
        const view = new DataView(memory().buffer);
        // The three are the terminal: a character device that cannot seek
        // or tell, which is what the C library's isatty() asks.
        view.setUint8(pointer, CHARACTER_DEVICE);
        view.setUint16(pointer + 2, 0, true);
        view.setBigUint64(pointer + 8, TERMINAL_RIGHTS, true);
        view.setBigUint64(pointer + 16, TERMINAL_RIGHTS, true);
        return SUCCESS;
      },
      fd_close: (fd) => (standard(fd) ? SUCCESS : EBADF),
      fd_seek: (fd) => (standard(fd) ? ESPIPE : EBADF),
      fd_prestat_get: () => EBADF,
      fd_prestat_dir_name: () => EBADF,
      clock_time_get(id, precision, pointer) {
        const nanoseconds = BigInt(Math.round((performance.timeOrigin + performance.now()) * 1e6));
        new DataView(memory().buffer).setBigUint64(pointer, nanoseconds, true);
        return SUCCESS;
      },
      random_get(pointer, length) {
        for (let at = 0; at < length; at += 65536) {
          crypto.getRandomValues(new Uint8Array(memory().buffer, pointer + at, Math.min(65536, length - at)));
        }
        return SUCCESS;
      },
      sched_yield: () => SUCCESS,
      proc_exit(status) { throw new ProcessExit(status); },
    };
    // Whatever else the module imports from WASI answers ENOSYS.
    const wasi = new Proxy(calls, {
      get: (target, name) => (name in target ? target[name] : () => ENOSYS),
    });
    instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi });
    try {
      instance.exports._start();
    } catch (thrown) {
      if (thrown instanceof ProcessExit) return thrown.status;
      throw thrown;
    }
    return 0;
  }

  return { run };
})();
