// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console control handlers on POSIX signals: SIGINT is Ctrl+C, SIGQUIT
// break, SIGHUP the window closing. Each case runs in a process of its own,
// since what it changes belongs to the whole process.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "winapi.h"

namespace {

volatile std::sig_atomic_t handlers_asked = 0;
volatile std::sig_atomic_t last_event_asked = -1;

BOOL Asked(DWORD event, BOOL answer) {
  handlers_asked = handlers_asked + 1;
  last_event_asked = static_cast<std::sig_atomic_t>(event);
  return answer;
}

BOOL KeepEveryEvent(DWORD event) { return Asked(event, TRUE); }
BOOL KeepInterrupts(DWORD event) { return Asked(event, event == CTRL_CLOSE_EVENT ? FALSE : TRUE); }
BOOL KeepClosing(DWORD event) { return Asked(event, event == CTRL_CLOSE_EVENT ? TRUE : FALSE); }
BOOL LetItEnd(DWORD event) { return Asked(event, FALSE); }

// How a case's process went on, as its exit status tells.
constexpr int kHeldOff = 70;       // the signal is pending, no handler was asked
constexpr int kKeptUnasked = 71;   // nothing pending, no handler asked
constexpr int kAskedBase = 80;     // 80 + the event the handlers were asked last
int KeptAfterAsking(DWORD event) { return kAskedBase + static_cast<int>(event); }

enum class Action { kAdd, kRemove, kRaise };
struct Step {
  Action action;
  PHANDLER_ROUTINE handler;  // nullptr: Ctrl+C and break ignored
  int signal_number;
};
Step Add(PHANDLER_ROUTINE handler) { return {Action::kAdd, handler, 0}; }
Step Remove(PHANDLER_ROUTINE handler) { return {Action::kRemove, handler, 0}; }
Step Raise(int signal_number) { return {Action::kRaise, nullptr, signal_number}; }

struct ControlCase {
  const char* name;
  std::vector<Step> steps;
  int status;  // the exit status, or 0 when the signal ends the process
  int ended_by;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

[[noreturn]] void RunSteps(const std::vector<Step>& steps) {
  int raised = 0;
  for (const Step& step : steps) {
    switch (step.action) {
      case Action::kAdd:
        if (SetConsoleCtrlHandler(step.handler, TRUE) == FALSE) _exit(2);
        break;
      case Action::kRemove:
        if (SetConsoleCtrlHandler(step.handler, FALSE) == FALSE) _exit(3);
        break;
      case Action::kRaise:
        // Registering asks the handlers too; from here on only signals do.
        if (raised == 0) handlers_asked = 0;
        raised = step.signal_number;
        raise(raised);
        break;
    }
  }
  sigset_t pending;
  sigpending(&pending);
  if (handlers_asked != 0) _exit(KeptAfterAsking(static_cast<DWORD>(last_event_asked)));
  _exit(sigismember(&pending, raised) == 1 ? kHeldOff : kKeptUnasked);
}

class ControlSignalsTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlSignalsTest, EndsOrGoesOnAsTheHandlersAnswer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ControlCase& c = GetParam();
  if (c.ended_by != 0) {
    EXPECT_EXIT(RunSteps(c.steps), testing::KilledBySignal(c.ended_by), "");
  } else {
    EXPECT_EXIT(RunSteps(c.steps), testing::ExitedWithCode(c.status), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ControlSignalsTest,
    testing::Values(
        // A handler that keeps every event: the signals are held off, and
        // the process goes on to its own end.
        ControlCase{"KeptCtrlCIsHeldOff", {Add(KeepEveryEvent), Raise(SIGINT)}, kHeldOff, 0},
        ControlCase{"KeptBreakIsHeldOff", {Add(KeepEveryEvent), Raise(SIGQUIT)}, kHeldOff, 0},
        ControlCase{"KeptHangUpIsHeldOff", {Add(KeepEveryEvent), Raise(SIGHUP)}, kHeldOff, 0},
        ControlCase{"TwoHandlersKeepingAllBetweenThem",
                    {Add(KeepInterrupts), Add(KeepClosing), Raise(SIGHUP)}, kHeldOff, 0},
        ControlCase{"IgnoredInterruptsAndAHandlerForClosing",
                    {Add(nullptr), Add(KeepClosing), Raise(SIGINT)}, kHeldOff, 0},
        ControlCase{"NewestHandlerEndingItIsOverruled",
                    {Add(LetItEnd), Add(KeepEveryEvent), Raise(SIGHUP)}, kHeldOff, 0},
        // Otherwise each signal is handed to the handlers as its event.
        ControlCase{"CtrlCAsked", {Add(KeepInterrupts), Raise(SIGINT)},
                    KeptAfterAsking(CTRL_C_EVENT), 0},
        ControlCase{"BreakAsked", {Add(KeepInterrupts), Raise(SIGQUIT)},
                    KeptAfterAsking(CTRL_BREAK_EVENT), 0},
        ControlCase{"HangUpAskedAndNotKept", {Add(KeepInterrupts), Raise(SIGHUP)}, 0, SIGHUP},
        ControlCase{"NewestAskedFirstThenTheOlder",
                    {Add(KeepInterrupts), Add(LetItEnd), Raise(SIGINT)},
                    KeptAfterAsking(CTRL_C_EVENT), 0},
        ControlCase{"NobodyKeepsIt", {Add(LetItEnd), Raise(SIGINT)}, 0, SIGINT},
        ControlCase{"IgnoredCtrlC", {Add(nullptr), Raise(SIGINT)}, kKeptUnasked, 0},
        ControlCase{"IgnoredBreak", {Add(nullptr), Raise(SIGQUIT)}, kKeptUnasked, 0},
        ControlCase{"HangUpIsNeverIgnored", {Add(nullptr), Raise(SIGHUP)}, 0, SIGHUP},
        // Changes after the fact.
        ControlCase{"RemovedHandlerKeepsNothing",
                    {Add(KeepEveryEvent), Remove(KeepEveryEvent), Raise(SIGINT)}, 0, SIGINT},
        ControlCase{"HeldOffUntilTheHandlerGoesThenEnded",
                    {Add(KeepEveryEvent), Raise(SIGQUIT), Remove(KeepEveryEvent)}, 0, SIGQUIT},
        ControlCase{"HeldOffThenHandedToTheHandlerLeft",
                    {Add(KeepInterrupts), Add(KeepEveryEvent), Raise(SIGINT),
                     Remove(KeepEveryEvent)},
                    KeptAfterAsking(CTRL_C_EVENT), 0}),
    [](const testing::TestParamInfo<ControlCase>& param_info) { return param_info.param.name; });

// Eight handlers at most, as the layer keeps them; removing one that is not
// registered fails.
TEST(ControlHandlerRegistration, HasRoomForEightAndRemovesOnlyWhatItHas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failures = 0;
        for (int i = 0; i < 8; ++i) failures += SetConsoleCtrlHandler(KeepEveryEvent, TRUE) == FALSE;
        failures += SetConsoleCtrlHandler(KeepInterrupts, TRUE) != FALSE;
        failures += SetConsoleCtrlHandler(LetItEnd, FALSE) != FALSE;
        for (int i = 0; i < 8; ++i) failures += SetConsoleCtrlHandler(KeepEveryEvent, FALSE) == FALSE;
        failures += SetConsoleCtrlHandler(KeepEveryEvent, FALSE) != FALSE;
        _exit(failures);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
