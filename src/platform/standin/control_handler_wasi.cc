// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console control events under WASI, which has no signals: Ctrl+C, break
// and closing never reach the module, so a handler is taken and never
// called.
#include "winapi.h"

// Only adding a handler is offered, as on POSIX.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  return handler != nullptr && add != FALSE ? TRUE : FALSE;
}
