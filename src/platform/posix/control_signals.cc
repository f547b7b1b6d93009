// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console control events on POSIX systems: SIGINT is Ctrl+C, SIGQUIT the
// terminal's break key, SIGHUP the window closing. A handler answering TRUE
// keeps the event from ending the process.
//
// A control handler answers from the event alone: the console calls it on
// a thread of its own, at any moment. So each handler is asked once, when
// it is registered, what it answers to the three events. When every event
// is kept, the three signals are blocked with one call and nothing else is
// done: a blocked signal dies with the process at its exit, and the run ends
// with its own status. Otherwise the signals are caught and each is handed
// to the handlers, newest first, as the console does; one that none keeps
// ends the process as the signal would.
#include <signal.h>

#include <algorithm>
#include <cerrno>

#include "winapi.h"

namespace {

constexpr int kControlSignals[] = {SIGINT, SIGQUIT, SIGHUP};
constexpr DWORD kControlEvents[] = {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT};

// A set of events, one bit for each of the three above.
using EventSet = unsigned;
constexpr EventSet kEveryEvent = 0b111;
constexpr EventSet EventBit(DWORD event) { return EventSet{1} << event; }

struct Registered {
  PHANDLER_ROUTINE routine;
  EventSet kept;  // what it answered TRUE to when registered
};

// Newest last. Changed only with the signals blocked while they are caught,
// so the signal handler never sees a half change.
constexpr int kMaxControlHandlers = 8;
Registered handlers[kMaxControlHandlers];
int handler_count = 0;
// SetConsoleCtrlHandler(nullptr, TRUE): Ctrl+C and break are ignored.
bool interrupts_ignored = false;

enum class Delivery { kSystemDefault, kBlocked, kCaught };
Delivery delivery = Delivery::kSystemDefault;
bool signal_handlers_installed = false;
// The mask before the signals were blocked, given back when they are caught
// again.
sigset_t mask_before_blocking;

sigset_t ControlSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kControlSignals) sigaddset(&set, signal_number);
  return set;
}

EventSet KeptEvents() {
  EventSet kept = interrupts_ignored ? EventBit(CTRL_C_EVENT) | EventBit(CTRL_BREAK_EVENT) : 0;
  for (int i = 0; i < handler_count; ++i) kept |= handlers[i].kept;
  return kept;
}

// Does what the system would do without the program's handlers: the signal
// ends the process when this handler returns and unblocks it.
void TakeDefaultAction(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

extern "C" void OnControlSignal(int signal_number) {
  const int saved_errno = errno;
  const DWORD event = signal_number == SIGINT    ? CTRL_C_EVENT
                      : signal_number == SIGQUIT ? CTRL_BREAK_EVENT
                                                 : CTRL_CLOSE_EVENT;
  bool handled = interrupts_ignored && event != CTRL_CLOSE_EVENT;
  for (int i = handler_count - 1; i >= 0 && !handled; --i) {
    handled = handlers[i].routine(event) != FALSE;
  }
  if (!handled) TakeDefaultAction(signal_number);
  errno = saved_errno;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnControlSignal;
  action.sa_mask = ControlSignalSet();
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kControlSignals) sigaction(signal_number, &action, nullptr);
}

void Deliver(Delivery wanted) {
  if (wanted == delivery) return;
  const sigset_t control_signals = ControlSignalSet();
  if (wanted == Delivery::kBlocked) {
    sigprocmask(SIG_BLOCK, &control_signals, &mask_before_blocking);
  } else {
    if (!signal_handlers_installed) {
      InstallSignalHandlers();
      signal_handlers_installed = true;
    }
    // What arrived meanwhile is handed to the handlers now.
    if (delivery == Delivery::kBlocked) sigprocmask(SIG_SETMASK, &mask_before_blocking, nullptr);
  }
  delivery = wanted;
}

BOOL ChangeHandlers(PHANDLER_ROUTINE handler, BOOL add) {
  if (handler == nullptr) {
    interrupts_ignored = add != FALSE;
    return TRUE;
  }
  if (add != FALSE) {
    if (handler_count == kMaxControlHandlers) return FALSE;
    EventSet kept = 0;
    for (const DWORD event : kControlEvents) {
      if (handler(event) != FALSE) kept |= EventBit(event);
    }
    handlers[handler_count++] = Registered{handler, kept};
    return TRUE;
  }
  int i = handler_count - 1;
  while (i >= 0 && handlers[i].routine != handler) --i;
  if (i < 0) return FALSE;
  std::copy(handlers + i + 1, handlers + handler_count, handlers + i);
  --handler_count;
  return TRUE;
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  const bool caught = delivery == Delivery::kCaught;
  sigset_t previous;
  if (caught) {
    const sigset_t control_signals = ControlSignalSet();
    sigprocmask(SIG_BLOCK, &control_signals, &previous);
  }
  const BOOL result = ChangeHandlers(handler, add);
  if (caught) sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (result != FALSE) Deliver(KeptEvents() == kEveryEvent ? Delivery::kBlocked : Delivery::kCaught);
  return result;
}
