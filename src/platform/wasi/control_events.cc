// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console control events under WASI, which has no signals: Ctrl+C, break
// and closing never reach the module, so a handler is registered, kept
// and removed as on the other systems, and never called.
#include <algorithm>

#include "winapi.h"

namespace {

constexpr int kMaxControlHandlers = 8;
PHANDLER_ROUTINE handlers[kMaxControlHandlers];
int handler_count = 0;

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  // nullptr turns ignoring Ctrl+C on or off: there is none to ignore.
  if (handler == nullptr) return TRUE;
  if (add != FALSE) {
    if (handler_count == kMaxControlHandlers) return FALSE;
    handlers[handler_count++] = handler;
    return TRUE;
  }
  int i = handler_count - 1;
  while (i >= 0 && handlers[i] != handler) --i;
  if (i < 0) return FALSE;
  std::copy(handlers + i + 1, handlers + handler_count, handlers + i);
  --handler_count;
  return TRUE;
}
