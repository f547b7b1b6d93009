// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What the console calls offer the process calls beside winapi.h, which is
// all that the program sees.
#ifndef VORKA_PLATFORM_STANDIN_CONSOLE_CALLS_H_
#define VORKA_PLATFORM_STANDIN_CONSOLE_CALLS_H_

// Sends what the console calls have drawn and not yet written, with the
// terminal's cursor taken to the console's and the terminal's own colours
// back. ExitProcess does it; false when the terminal cannot be written to.
bool FlushConsoleOutput();

#endif  // VORKA_PLATFORM_STANDIN_CONSOLE_CALLS_H_
