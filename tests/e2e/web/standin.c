// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// A stand-in for vorka.wasm, for the page's checks before a WebAssembly
// build of the program is at hand: a WASI command module on the same C
// library (wasi-libc) that replays what the native program wrote to an
// 80x25 terminal for the same command tail (recordings.h, made by
// tests/e2e/web_standin.py), and ends with its status. Like the program,
// it draws only when standard output is a terminal (isatty, which asks the
// host for the descriptor's kind and rights) and COLUMNS gives its size. A
// tail without a recording writes nothing and ends with 125.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct recording {
  const char* tail;
  const uint8_t* bytes;
  size_t length;
  int status;
};

#include "recordings.h"

int main(int argc, char** argv) {
  // The arguments after the program's name, joined by blanks.
  static char tail[4096];
  size_t at = 0;
  for (int i = 1; i < argc; ++i) {
    size_t length = strlen(argv[i]);
    if (at + length + 2 > sizeof tail) return 255;
    memcpy(tail + at, argv[i], length);
    at += length;
    if (i + 1 < argc) tail[at++] = ' ';
  }
  tail[at] = 0;
  int terminal = isatty(1) && getenv("COLUMNS") != NULL;
  for (size_t i = 0; i < sizeof recordings / sizeof recordings[0]; ++i) {
    if (strcmp(recordings[i].tail, tail) != 0) continue;
    for (size_t done = 0; terminal && done < recordings[i].length;) {
      ssize_t written = write(1, recordings[i].bytes + done, recordings[i].length - done);
      if (written <= 0) return 255;
      done += (size_t)written;
    }
    return recordings[i].status;
  }
  return 125;
}
