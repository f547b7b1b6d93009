// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console control handlers on POSIX signals: SIGINT is Ctrl+C, SIGQUIT
// break, SIGHUP the window closing. Each case runs in a process of its own,
// since what it changes belongs to the whole process.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "console/startup.h"
#include "winapi.h"

namespace {

// The events the handlers were asked about, in order.
std::string asked;

BOOL Asked(DWORD event, BOOL answer) {
  asked += " " + std::to_string(event);
  return answer;
}

BOOL KeepEveryEvent(DWORD event) { return Asked(event, TRUE); }
BOOL KeepInterrupts(DWORD event) { return Asked(event, event == CTRL_CLOSE_EVENT ? FALSE : TRUE); }
BOOL KeepClosing(DWORD event) { return Asked(event, event == CTRL_CLOSE_EVENT ? TRUE : FALSE); }
BOOL LetItEnd(DWORD event) { return Asked(event, FALSE); }

struct ControlCase {
  const char* name;
  PHANDLER_ROUTINE handler;
  BOOL add;
  int raised;
  // What the process tells on standard error: the answer of
  // SetConsoleCtrlHandler and the events asked about then, and, when the
  // signal did not end it, whether it is pending and what was asked since.
  const char* told;
  int ended_by;  // the signal that ends the process; 0: it goes on to its end
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

[[noreturn]] void RegisterAndRaise(const ControlCase& c) {
  // SIGQUIT's default writes a core file: none here.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const BOOL answer = SetConsoleCtrlHandler(c.handler, c.add);
  std::string told = "answer " + std::to_string(answer) + ", asked" + asked;
  std::fputs(told.c_str(), stderr);
  asked.clear();
  raise(c.raised);
  sigset_t pending;
  sigpending(&pending);
  told = std::string(sigismember(&pending, c.raised) == 1 ? "; pending" : "; not pending") +
         ", asked" + asked;
  std::fputs(told.c_str(), stderr);
  _exit(0);
}

class ControlSignalsTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlSignalsTest, EndsOrGoesOnAsTheHandlerAnswers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ControlCase& c = GetParam();
  // Under qemu-user a signal that ends the program is reported by qemu
  // on the same standard error.
  const std::string told = std::string("^") + c.told + "($|qemu: )";
  if (c.ended_by != 0) {
    EXPECT_EXIT(RegisterAndRaise(c), testing::KilledBySignal(c.ended_by), told);
  } else {
    EXPECT_EXIT(RegisterAndRaise(c), testing::ExitedWithCode(0), told);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ControlSignalsTest,
    testing::Values(
        // The program's handler keeps every event: each is asked about once,
        // and its signal is held off, never handed to the handler.
        ControlCase{"ProgramsHandlerHoldsOffCtrlC", ConsoleControlHandler, TRUE, SIGINT,
                    "answer 1, asked; pending, asked", 0},
        ControlCase{"ProgramsHandlerHoldsOffBreak", ConsoleControlHandler, TRUE, SIGQUIT,
                    "answer 1, asked; pending, asked", 0},
        ControlCase{"ProgramsHandlerHoldsOffHangUp", ConsoleControlHandler, TRUE, SIGHUP,
                    "answer 1, asked; pending, asked", 0},
        ControlCase{"EveryEventAskedOnceAndKept", KeepEveryEvent, TRUE, SIGINT,
                    "answer 1, asked 0 1 2; pending, asked", 0},
        // An event the handler does not keep ends the process as its
        // signal does.
        ControlCase{"InterruptsKeptCtrlC", KeepInterrupts, TRUE, SIGINT,
                    "answer 1, asked 0 1 2; pending, asked", 0},
        ControlCase{"InterruptsKeptBreak", KeepInterrupts, TRUE, SIGQUIT,
                    "answer 1, asked 0 1 2; pending, asked", 0},
        ControlCase{"InterruptsKeptHangUpEnds", KeepInterrupts, TRUE, SIGHUP,
                    "answer 1, asked 0 1 2", SIGHUP},
        ControlCase{"ClosingKeptHangUp", KeepClosing, TRUE, SIGHUP,
                    "answer 1, asked 0 1 2; pending, asked", 0},
        ControlCase{"ClosingKeptCtrlCEnds", KeepClosing, TRUE, SIGINT, "answer 1, asked 0 1 2",
                    SIGINT},
        ControlCase{"NothingKeptCtrlCEnds", LetItEnd, TRUE, SIGINT, "answer 1, asked 0 1 2",
                    SIGINT},
        ControlCase{"NothingKeptBreakEnds", LetItEnd, TRUE, SIGQUIT, "answer 1, asked 0 1 2",
                    SIGQUIT},
        // Only adding a handler is offered: ignoring Ctrl+C (no handler)
        // and removing one fail and change nothing.
        ControlCase{"NoHandlerRefused", nullptr, TRUE, SIGINT, "answer 0, asked", SIGINT},
        ControlCase{"RemovalRefused", KeepEveryEvent, FALSE, SIGINT, "answer 0, asked", SIGINT}),
    [](const testing::TestParamInfo<ControlCase>& param_info) { return param_info.param.name; });

}  // namespace
