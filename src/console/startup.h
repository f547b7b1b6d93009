// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Process start-up and shutdown around the main routine.
#ifndef VORKA_CONSOLE_STARTUP_H_
#define VORKA_CONSOLE_STARTUP_H_

#include "winapi.h"

// Exit status when start-up cannot set up the process's state.
inline constexpr UINT kStartupFailureStatus = 255;

// Prepares the console and the process state, runs RunMain once and ends the
// process with its result (255 when the main thread's state cannot be set up).
[[noreturn]] void ProcessEntry();

// TRUE for Ctrl+C, Ctrl+Break and closing the console, so they do not end
// the program; FALSE for everything else. Touches no state.
BOOL WINAPI ConsoleControlHandler(DWORD control_type);

#endif  // VORKA_CONSOLE_STARTUP_H_
