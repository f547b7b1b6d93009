// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// One TIOCGWINSZ answers both: it fails on anything but a terminal.
#include "terminal_query.h"

#include <sys/ioctl.h>

bool AskTerminal(int fd, TerminalSize* size) {
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0) return false;
  size->columns = window.ws_col;
  size->rows = window.ws_row;
  return true;
}
