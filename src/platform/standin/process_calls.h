// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What the process's own entry hands the process calls beside winapi.h,
// which is all that the program sees.
#ifndef VORKA_PLATFORM_STANDIN_PROCESS_CALLS_H_
#define VORKA_PLATFORM_STANDIN_PROCESS_CALLS_H_

// Handed over by main() before anything else; the command line that
// GetCommandLineA gives is built from them here. False when there is no
// memory for it.
bool RememberProcessArguments(int argc, const char* const* argv);

#endif  // VORKA_PLATFORM_STANDIN_PROCESS_CALLS_H_
