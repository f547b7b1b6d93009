// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The process entry on POSIX systems: the arguments go to the stand-in,
// which rebuilds the command line from them, and start-up takes over.
#include "console/startup.h"
#include "process_calls.h"

int main(int argc, char** argv) {
  // Without memory for the command line the program cannot start: it ends
  // as a start-up that cannot set up its state does, before any output.
  if (!RememberProcessArguments(argc, argv)) ExitProcess(kStartupFailureStatus);
  ProcessEntry();
}
