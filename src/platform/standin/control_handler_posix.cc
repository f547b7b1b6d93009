// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console control events on POSIX systems: SIGINT is Ctrl+C, SIGQUIT the
// terminal's break key, SIGHUP the window closing. A handler answering TRUE
// keeps the event from ending the process.
//
// A control handler answers from the event alone, so it is asked once, when
// it is registered, what it answers to each event. The signals of the events
// it keeps are blocked with one call: a blocked signal never ends the run
// and dies with the process at its exit, which ends with its own status. An
// event it does not keep is left to its signal's default, which ends the
// process as the console's default handling would.
#include <signal.h>

#include "winapi.h"

namespace {

struct ControlEvent {
  DWORD event;
  int signal_number;
};
constexpr ControlEvent kControlEvents[] = {
    {CTRL_C_EVENT, SIGINT}, {CTRL_BREAK_EVENT, SIGQUIT}, {CTRL_CLOSE_EVENT, SIGHUP}};

}  // namespace

// Only adding a handler is offered: the program adds its one and never
// takes it back.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (handler == nullptr || add == FALSE) return FALSE;
  sigset_t kept;
  sigemptyset(&kept);
  for (const ControlEvent& control : kControlEvents) {
    if (handler(control.event) != FALSE) sigaddset(&kept, control.signal_number);
  }
  sigprocmask(SIG_BLOCK, &kept, nullptr);
  return TRUE;
}
