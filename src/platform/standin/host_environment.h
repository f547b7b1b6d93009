// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What the WASI entry hands the stand-in beside the arguments.
#ifndef VORKA_PLATFORM_STANDIN_HOST_ENVIRONMENT_H_
#define VORKA_PLATFORM_STANDIN_HOST_ENVIRONMENT_H_

// The host's environment, `count` entries NAME=VALUE, read once at start-up:
// VORKA_CONSOLE says that the host shows the module's own screen buffer,
// COLUMNS and LINES that standard output is a terminal, and the sizes
// (display_wasi.cc). Nothing else of it is kept.
void RememberHostEnvironment(const char* const* environment, int count);

#endif  // VORKA_PLATFORM_STANDIN_HOST_ENVIRONMENT_H_
