// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The one question the console calls ask of a descriptor, answered by each
// system in its own way: the POSIX terminal by ioctl
// (terminal_query_posix.cc), a WebAssembly host by its environment
// (terminal_query_wasi.cc).
#ifndef VORKA_PLATFORM_STANDIN_TERMINAL_QUERY_H_
#define VORKA_PLATFORM_STANDIN_TERMINAL_QUERY_H_

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// Whether fd is a terminal; its size when it tells one, 0 for a size it
// does not tell. Asked once per descriptor and run (console_calls.cc).
bool AskTerminal(int fd, TerminalSize* size);

#endif  // VORKA_PLATFORM_STANDIN_TERMINAL_QUERY_H_
