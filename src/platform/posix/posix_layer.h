// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What the parts of the POSIX platform layer share with each other and with
// the process's own entry; the program itself sees only winapi.h.
#ifndef VORKA_PLATFORM_POSIX_POSIX_LAYER_H_
#define VORKA_PLATFORM_POSIX_POSIX_LAYER_H_

// Handed over by main() before anything else; the command line that
// GetCommandLineA gives is built from them here. False when there is no
// memory for it.
bool RememberProcessArguments(int argc, const char* const* argv);

// Sends what the console calls have drawn and not yet written, with the
// terminal's cursor taken to the console's and the terminal's own colours
// back. ExitProcess does it; false when the terminal cannot be written to.
bool FlushConsoleOutput();

#endif  // VORKA_PLATFORM_POSIX_POSIX_LAYER_H_
