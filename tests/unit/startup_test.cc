// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Process start-up and shutdown against the in-memory platform: the order of
// the platform calls, the console left behind, the exit status, and the
// start-up failure exit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/startup.h"
#include "expected_texts.h"
#include "fake_winapi.h"
#include "front/front.h"
#include "platform/fpu.h"

namespace {

constexpr UINT kNotExited = 0xDEADBEEF;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(80, 25); }

  // Runs the whole process; ExitProcess comes back as the exception.
  static UINT RunProcess(const std::string& command_line) {
    fake::SetCommandLine(command_line);
    try {
      ProcessEntry();
    } catch (const fake::ProcessExited& exited) {
      return exited.code;
    }
    return kNotExited;
  }

  static bool IsScreenCall(const std::string& call) {
    return call == "GetConsoleScreenBufferInfo" || call == "WriteConsoleOutputA" ||
           call == "ScrollConsoleScreenBufferA" || call == "SetConsoleCursorPosition";
  }

  // The call log with every run of screen calls folded into one "<screen>".
  static std::vector<std::string> CallsWithScreenFolded() {
    std::vector<std::string> folded;
    for (const std::string& call : fake::Calls()) {
      if (!IsScreenCall(call)) {
        folded.push_back(call);
      } else if (folded.empty() || folded.back() != "<screen>") {
        folded.push_back("<screen>");
      }
    }
    return folded;
  }

  static bool AnyScreenCall() {
    for (const std::string& call : fake::Calls())
      if (IsScreenCall(call)) return true;
    return false;
  }
};

TEST_F(StartupTest, PlatformCallsComeInTheirOrder) {
  const std::vector<std::string> before_main = {
      "CoInitialize",   "GetStdHandle",          "GetStdHandle",    "GetStdHandle",
      "CreateFileA",    "GetConsoleMode",        "SetConsoleMode",  "SetConsoleMode",
      "SetConsoleCtrlHandler", "GetCommandLineA", "TlsAlloc",       "GlobalAlloc",
      "TlsSetValue"};
  const std::vector<std::string> after_main = {
      "CloseHandle", "GlobalFree", "TlsSetValue", "TlsFree", "CoUninitialize", "ExitProcess"};

  // Switches alone: the main routine prints nothing.
  std::vector<std::string> silent = before_main;
  silent.insert(silent.end(), after_main.begin(), after_main.end());
  EXPECT_EQ(RunProcess("vorka /b"), 0u);
  EXPECT_EQ(fake::Calls(), silent);

  // A report: every screen call falls between start-up and shutdown.
  fake::Reset(80, 25);
  std::vector<std::string> report = before_main;
  report.push_back("<screen>");
  report.insert(report.end(), after_main.begin(), after_main.end());
  EXPECT_EQ(RunProcess("vorka /h ff"), 255u);
  EXPECT_EQ(CallsWithScreenFolded(), report);
}

TEST_F(StartupTest, EverythingAcquiredIsReleased) {
  EXPECT_EQ(RunProcess("vorka /h ff"), 255u);
  EXPECT_TRUE(fake::AllReleased());
}

TEST_F(StartupTest, ExitStatusCarriesAll32BitsOfTheResult) {
  struct Case {
    const char* command_line;
    UINT status;
    std::size_t lines_on_screen;
  };
  const Case cases[] = {
      {"vorka /h ff", 255u, 7},         // banner and report
      {"vorka -5", 0xFFFFFFFBu, 7},     // a negative Value keeps its bit pattern
      {"vorka", 0u, 15},                // banner and help
      {"vorka /b", 0u, 0},              // nothing to convert, nothing shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    fake::Reset(80, 25);
    EXPECT_EQ(RunProcess(c.command_line), c.status);
    EXPECT_EQ(fake::Lines().size(), c.lines_on_screen);
  }
  fake::Reset(80, 25);
  RunProcess("vorka");
  const std::string title = expected::Banner()[0];
  EXPECT_EQ(fake::RowText(0).substr(0, title.size()), title);
  EXPECT_EQ(fake::Cursor().Y, 15);
}

TEST_F(StartupTest, OutputGoesToStandardOutputWhenItIsAConsole) {
  RunProcess("vorka /h ff");
  EXPECT_EQ(OutputHandle, fake::kStandardOutput);
  EXPECT_EQ(fake::LastScreenHandle(), fake::kStandardOutput);
  EXPECT_EQ(fake::ModeOf(fake::kStandardOutput), 3u);
}

TEST_F(StartupTest, RedirectedStandardOutputLeavesTheLinesToStandardError) {
  RunProcess("vorka /h ff");
  const std::vector<std::string> lines_on_console = fake::Lines();

  fake::Reset(80, 25);
  fake::SetStandardOutputIsConsole(false);
  EXPECT_EQ(RunProcess("vorka /h ff"), 255u);
  EXPECT_EQ(OutputHandle, fake::kStandardError);
  EXPECT_EQ(fake::LastScreenHandle(), fake::kStandardError);
  EXPECT_EQ(fake::ModeOf(fake::kStandardError), 3u);
  EXPECT_EQ(fake::Lines(), lines_on_console);

  // With no console at all the run is the same, only nothing shows.
  fake::Reset(80, 25);
  fake::SetStandardOutputIsConsole(false);
  fake::SetStandardErrorIsConsole(false);
  EXPECT_EQ(RunProcess("vorka /h ff"), 255u);
  EXPECT_EQ(fake::WriteCount(), 0);
  EXPECT_TRUE(fake::Lines().empty());
}

TEST_F(StartupTest, ConsoleModesAreLeftBehind) {
  // Reset leaves mode 0x1F on every console; the run replaces it.
  RunProcess("vorka 12");
  EXPECT_EQ(fake::ModeOf(fake::kStandardOutput), 3u);
  EXPECT_EQ(fake::ModeOf(fake::kStandardInput), 0u);
}

TEST_F(StartupTest, StandardInputThatIsNoConsoleChangesNothing) {
  EXPECT_EQ(RunProcess("vorka 12"), 12u);
  const std::vector<std::string> lines_with_console_input = fake::Lines();

  fake::Reset(80, 25);
  fake::SetStandardInputIsConsole(false);
  EXPECT_EQ(RunProcess("vorka 12"), 12u);
  EXPECT_EQ(fake::Lines(), lines_with_console_input);
  EXPECT_EQ(fake::ModeOf(fake::kStandardOutput), 3u);
}

TEST_F(StartupTest, ControlHandlerIsInstalledAndKeepsTheProcessAlive) {
  RunProcess("vorka /b");
  const PHANDLER_ROUTINE installed = fake::ControlHandler();
  ASSERT_EQ(installed, &ConsoleControlHandler);
  struct Case {
    DWORD control_type;
    BOOL answer;
  };
  // 5 and 6 are log-off and shut-down (CTRL_LOGOFF_EVENT and
  // CTRL_SHUTDOWN_EVENT in Windows's headers; the stand-in API that these
  // tests build against, on Windows too, names only the events it delivers).
  const Case cases[] = {
      {CTRL_C_EVENT, TRUE}, {CTRL_BREAK_EVENT, TRUE}, {CTRL_CLOSE_EVENT, TRUE},
      {3, FALSE},           {4, FALSE},               {5, FALSE},
      {6, FALSE},           {7, FALSE},               {0xFFFFFFFFu, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(installed(c.control_type), c.answer) << c.control_type;
}

TEST_F(StartupTest, NoThreadStateMeansExit255BeforeAnythingIsPrinted) {
  struct Case {
    const char* what_fails;
    void (*inject)();
    std::vector<std::string> last_calls;
  };
  const Case cases[] = {
      {"TlsAlloc", [] { fake::FailTlsAlloc(true); }, {"TlsAlloc", "CoUninitialize", "ExitProcess"}},
      {"GlobalAlloc", [] { fake::FailGlobalAlloc(true); },
       {"TlsAlloc", "GlobalAlloc", "CoUninitialize", "ExitProcess"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what_fails);
    fake::Reset(80, 25);
    c.inject();
    EXPECT_EQ(RunProcess("vorka /h ff"), 255u);
    // The main routine never ran: not a single screen call.
    EXPECT_FALSE(AnyScreenCall());
    EXPECT_TRUE(fake::Lines().empty());
    const std::vector<std::string>& calls = fake::Calls();
    ASSERT_GE(calls.size(), c.last_calls.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<std::ptrdiff_t>(c.last_calls.size()),
                                       calls.end()),
              c.last_calls);
    // The console stays prepared until the process is gone.
    EXPECT_EQ(fake::ModeOf(fake::kStandardOutput), 3u);
    EXPECT_EQ(fake::ControlHandler(), &ConsoleControlHandler);
  }
}

TEST_F(StartupTest, StartStateIsSetBeforeTheMainRoutine) {
  // Left over from an earlier run: a pending scroll and other colours.
  ScrollPending = true;
  ForegroundColor = 14;
  BackgroundColor = 1;
  fake::SetCursor(0, 24);
  RunProcess("vorka /h ff");
  // Had the pending scroll survived, the first line would have scrolled once more.
  EXPECT_EQ(fake::ScrollCount(), 7);
  EXPECT_EQ(fake::CellAt(0, 17).attributes, 7);
  EXPECT_EQ(CommandTail, "/h ff");
}

// Where there is an x87 unit to load the control word into.
#if defined(__i386__) || defined(__x86_64__)
TEST_F(StartupTest, ExtendedPrecisionIsLoadedForTheMainRoutine) {
  const auto control_word = [] {
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
  };
  // Precision, rounding and exception masks; the other bits do nothing.
  constexpr std::uint16_t kMeaningfulBits = 0x0F3F;
  const std::uint16_t saved = control_word();
  LoadFloatingPointControlWord(0x0E7F);  // 53-bit significand, rounding toward zero
  RunProcess("vorka 12");
  const std::uint16_t loaded = control_word();
  LoadFloatingPointControlWord(saved);
  EXPECT_EQ(loaded & kMeaningfulBits, kExtendedControlWord & kMeaningfulBits);
}
#endif

}  // namespace
