// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What the console calls offer the process calls beside winapi.h, which is
// all that the program sees.
#ifndef VORKA_PLATFORM_STANDIN_CONSOLE_CALLS_H_
#define VORKA_PLATFORM_STANDIN_CONSOLE_CALLS_H_

// Shows what the console calls have drawn, with the display's cursor taken
// to the console's: on a terminal the bytes not yet written, and its own
// colours back. ExitProcess does it; false when the display cannot be
// reached.
bool FlushConsoleOutput();

#endif  // VORKA_PLATFORM_STANDIN_CONSOLE_CALLS_H_
