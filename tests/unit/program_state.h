// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The program's state as start-up leaves it for the main routine, for the
// tests and fuzz targets that run parts of the program without its
// start-up.
#ifndef VORKA_TESTS_PROGRAM_STATE_H_
#define VORKA_TESTS_PROGRAM_STATE_H_

#include <string_view>

#include "console/console.h"
#include "front/front.h"
#include "winapi.h"

// Output through `output`, light grey on black, no scroll pending, and the
// command tail, which must outlive the run.
inline void ResetProgramState(HANDLE output, std::string_view tail = {}) {
  OutputHandle = output;
  ForegroundColor = 7;
  BackgroundColor = 0;
  ScrollPending = false;
  CommandTail = tail;
}

#endif  // VORKA_TESTS_PROGRAM_STATE_H_
