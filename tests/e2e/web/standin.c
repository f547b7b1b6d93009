// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// A stand-in for vorka.wasm, for the page's checks before a WebAssembly
// build of the program is at hand: a WASI command module that replays what
// the native program wrote to an 80x25 terminal for the same command tail
// (recordings.h, made by tests/e2e/web_standin.py), and ends with its
// status. It asks the host what the real module asks: its arguments, its
// environment (COLUMNS says that standard output is a terminal), then
// writes and exits. A tail without a recording writes nothing and ends
// with 125.
#include <stddef.h>
#include <stdint.h>

#define WASI(name) __attribute__((import_module("wasi_snapshot_preview1"), import_name(#name)))

struct iovec {
  const uint8_t* base;
  size_t length;
};

WASI(args_sizes_get) int args_sizes_get(size_t* count, size_t* size);
WASI(args_get) int args_get(char** argv, char* buffer);
WASI(environ_sizes_get) int environ_sizes_get(size_t* count, size_t* size);
WASI(environ_get) int environ_get(char** environ, char* buffer);
WASI(fd_write) int fd_write(int fd, const struct iovec* iovs, size_t count, size_t* written);
WASI(proc_exit) _Noreturn void proc_exit(int status);

struct recording {
  const char* tail;
  const uint8_t* bytes;
  size_t length;
  int status;
};

#include "recordings.h"

static char argument_text[4096];
static char* arguments[64];
static char environment_text[4096];
static char* environment[64];
static char tail[4096];

static int same(const char* a, const char* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

static int starts_with(const char* text, const char* prefix) {
  while (*prefix && *text == *prefix) {
    ++text;
    ++prefix;
  }
  return *prefix == 0;
}

void _start(void) {
  size_t count = 0;
  size_t size = 0;
  if (args_sizes_get(&count, &size) || count > 64 || size > sizeof argument_text ||
      args_get(arguments, argument_text)) {
    proc_exit(255);
  }
  // The arguments after the program's name, joined by blanks.
  size_t at = 0;
  for (size_t i = 1; i < count; ++i) {
    for (const char* c = arguments[i]; *c && at + 2 < sizeof tail; ++c) tail[at++] = *c;
    if (i + 1 < count) tail[at++] = ' ';
  }
  tail[at] = 0;
  if (environ_sizes_get(&count, &size) || count > 64 || size > sizeof environment_text ||
      environ_get(environment, environment_text)) {
    proc_exit(255);
  }
  int terminal = 0;
  for (size_t i = 0; i < count; ++i) terminal |= starts_with(environment[i], "COLUMNS=");
  for (size_t i = 0; i < sizeof recordings / sizeof recordings[0]; ++i) {
    if (same(recordings[i].tail, tail)) {
      if (terminal) {
        struct iovec piece = {recordings[i].bytes, recordings[i].length};
        size_t written = 0;
        fd_write(1, &piece, 1, &written);
      }
      proc_exit(recordings[i].status);
    }
  }
  proc_exit(125);
}
