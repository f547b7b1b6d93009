// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The POSIX layer's Windows calls on real descriptors: a pseudo-terminal for
// a console, read through a model of a terminal; a pipe for everything that
// is not one; signals for the console control handler; the process services.
#include <fcntl.h>
#include <poll.h>
#if __has_include(<pty.h>)  // Linux; the BSDs and macOS declare openpty in <util.h>
#include <pty.h>
#else
#include <util.h>
#endif
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/startup.h"
#include "console_model.h"
#include "cp437.h"
#include "posix_calls.h"
#include "posix_layer.h"
#include "program_state.h"
#include "terminal_model.h"
#include "winapi.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 5;

// Everything written to the terminal so far, without waiting for more.
std::string Drain(int fd) {
  std::string bytes;
  pollfd waiting{fd, POLLIN, 0};
  char buffer[4096];
  while (poll(&waiting, 1, 50) > 0 && (waiting.revents & POLLIN) != 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// What the layer holds, sent, and all that the terminal got.
std::string Sent(int master) {
  FlushConsoleOutput();
  return Drain(master);
}

std::vector<CHAR_INFO> Cells(std::string_view text) {
  std::vector<CHAR_INFO> cells(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[i].Char.UnicodeChar = 0;
    cells[i].Char.AsciiChar = text[i];
    cells[i].Attributes = 7;
  }
  return cells;
}

// A pseudo-terminal of the given size; the layer's record of earlier
// terminals is forgotten, as in a new process.
class PseudoTerminal {
 public:
  PseudoTerminal(int columns, int rows, bool translate_line_feeds = false) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    termios settings;
    tcgetattr(slave_, &settings);
    cfmakeraw(&settings);
    // A shell's terminal sends a carriage return with every line feed.
    if (translate_line_feeds) settings.c_oflag |= OPOST | ONLCR;
    tcsetattr(slave_, TCSANOW, &settings);
    ForgetConsoleState();
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Opened() const { return master_ >= 0; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }
  HANDLE Console() const { return HandleFromDescriptor(slave_); }

 private:
  int master_ = -1;
  int slave_ = -1;
};

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.Opened()); }
  HANDLE Console() const { return terminal_.Console(); }
  int Master() const { return terminal_.Master(); }

  PseudoTerminal terminal_{kColumns, kRows};
};

TEST_F(TerminalTest, ReportsTheTerminalSizeAndTheCursorAtTheStartOfTheLastRow) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Console(), &info));
  EXPECT_EQ(info.dwSize.X, kColumns);
  EXPECT_EQ(info.dwSize.Y, kRows);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, kRows - 1);
  EXPECT_EQ(info.wAttributes, 7);
  EXPECT_EQ(Drain(Master()), "") << "the terminal was sent something";
}

TEST_F(TerminalTest, CarriesTheCursorAndLearnsTheSizeOncePerRun) {
  ASSERT_TRUE(SetConsoleCursorPosition(Console(), COORD{7, kRows - 1}));
  EXPECT_EQ(Drain(Master()), "") << "the cursor moves when something is drawn or at the end";
  EXPECT_EQ(Sent(Master()), "\x1b[7C");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Console(), &info));
  EXPECT_EQ(info.dwCursorPosition.X, 7);
  EXPECT_EQ(info.dwCursorPosition.Y, kRows - 1);

  // A run lasts milliseconds: a resize meanwhile is not asked after, and
  // the next run learns the new size.
  winsize smaller{};
  smaller.ws_col = 4;
  smaller.ws_row = 2;
  ASSERT_EQ(ioctl(terminal_.Slave(), TIOCSWINSZ, &smaller), 0);
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Console(), &info));
  EXPECT_EQ(info.dwSize.X, kColumns);
  EXPECT_EQ(info.dwSize.Y, kRows);
  ForgetConsoleState();
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Console(), &info));
  EXPECT_EQ(info.dwSize.X, 4);
  EXPECT_EQ(info.dwSize.Y, 2);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 1);
}

// A terminal that reports no size, as a serial line may, is taken as 80 by
// 24; positions are 16-bit, so a larger one is held at 32767.
struct ReportedSizeCase {
  int columns;
  int rows;
  SHORT used_columns;
  SHORT used_rows;
};

class ReportedSizeTest : public testing::TestWithParam<ReportedSizeCase> {};

TEST_P(ReportedSizeTest, GivesTheScreenBuffersSize) {
  const ReportedSizeCase& c = GetParam();
  PseudoTerminal terminal(c.columns, c.rows);
  ASSERT_TRUE(terminal.Opened());
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(terminal.Console(), &info));
  EXPECT_EQ(info.dwSize.X, c.used_columns);
  EXPECT_EQ(info.dwSize.Y, c.used_rows);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, c.used_rows - 1);
  EXPECT_EQ(info.srWindow.Right, c.used_columns - 1);
  EXPECT_EQ(info.srWindow.Bottom, c.used_rows - 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReportedSizeTest,
                         testing::Values(ReportedSizeCase{0, 0, 80, 24},
                                         ReportedSizeCase{0, 50, 80, 24},
                                         ReportedSizeCase{100, 0, 80, 24},
                                         ReportedSizeCase{1, 1, 1, 1},
                                         ReportedSizeCase{132, 43, 132, 43},
                                         ReportedSizeCase{40000, 65535, 32767, 32767}));

TEST_F(TerminalTest, RefusesACursorOutsideTheScreen) {
  for (const COORD outside : {COORD{kColumns, 0}, COORD{0, kRows}, COORD{-1, 0}}) {
    EXPECT_FALSE(SetConsoleCursorPosition(Console(), outside));
  }
  EXPECT_EQ(Sent(Master()), "");
}

TEST_F(TerminalTest, DrawsCellsFromTheTerminalsCursorAndLeavesTheConsoleCursor) {
  const auto cells = Cells("a\nc");
  SMALL_RECT region{2, kRows - 1, 4, kRows - 1};
  ASSERT_TRUE(WriteConsoleOutputA(Console(), cells.data(), COORD{3, 1}, COORD{0, 0}, &region));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Console(), &info));
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  // At the end, back to the console's cursor from behind the cells, and
  // the terminal's own colours.
  EXPECT_EQ(Sent(Master()), "\x1b[2C\x1b[37;40ma\xe2\x97\x99" "c\r\x1b[0m");
}

TEST_F(TerminalTest, ClipsCellsToTheScreen) {
  const auto cells = Cells("abcdef");
  SMALL_RECT region{7, kRows - 1, 12, kRows - 1};
  ASSERT_TRUE(WriteConsoleOutputA(Console(), cells.data(), COORD{6, 1}, COORD{0, 0}, &region));
  EXPECT_EQ(Sent(Master()), "\x1b[7C\x1b[37;40mabc\r\x1b[0m");
  EXPECT_EQ(region.Left, 7);
  EXPECT_EQ(region.Right, kColumns - 1);
}

TEST_F(TerminalTest, ScrollsWithALineFeedInTheFillColours) {
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = 7;
  const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
  ASSERT_TRUE(ScrollConsoleScreenBufferA(Console(), &whole, nullptr, COORD{0, 0}, &fill));
  EXPECT_EQ(Sent(Master()), "\x1b[37;40m\n\r\x1b[0m");
}

TEST_F(TerminalTest, RefusesEveryOtherScroll) {
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = 7;
  CHAR_INFO letter_fill = fill;
  letter_fill.Char.AsciiChar = 'x';
  const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
  const SMALL_RECT part{0, 2, kColumns - 1, kRows - 1};
  const SMALL_RECT narrower{0, 1, kColumns - 2, kRows - 1};
  const SMALL_RECT clip{0, 0, 3, 3};
  EXPECT_FALSE(ScrollConsoleScreenBufferA(Console(), &part, nullptr, COORD{0, 0}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(Console(), &narrower, nullptr, COORD{0, 0}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(Console(), &whole, nullptr, COORD{0, 1}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(Console(), &whole, &clip, COORD{0, 0}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(Console(), &whole, nullptr, COORD{0, 0}, &letter_fill));
  EXPECT_EQ(Sent(Master()), "");
}

// The modes are kept and given back; the terminal's settings stay as they
// were, and the console input is no opened file.
TEST_F(TerminalTest, ModesAreKeptWithoutTouchingTheTerminal) {
  const int input = open(ptsname(Master()), O_RDONLY | O_NOCTTY);
  ASSERT_GE(input, 0);
  termios settings;
  ASSERT_EQ(tcgetattr(input, &settings), 0);
  settings.c_lflag |= ICANON | ECHO | ISIG;
  ASSERT_EQ(tcsetattr(input, TCSANOW, &settings), 0);
  termios before;
  ASSERT_EQ(tcgetattr(input, &before), 0);

  const int next_free = dup(input);
  close(next_free);
  const HANDLE console_input =
      CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console_input, INVALID_HANDLE_VALUE);
  ASSERT_NE(console_input, nullptr);
  const int probe = dup(input);
  EXPECT_EQ(probe, next_free) << "CreateFileA took a descriptor";
  close(probe);

  DWORD mode = 0;
  EXPECT_TRUE(GetConsoleMode(console_input, &mode));
  EXPECT_EQ(mode, 0x0007u);  // processed, line and echo input, as a console starts
  for (const HANDLE handle : {HandleFromDescriptor(input), console_input}) {
    EXPECT_TRUE(SetConsoleMode(handle, 0));
    EXPECT_TRUE(GetConsoleMode(handle, &mode));
    EXPECT_EQ(mode, 0u);
  }
  EXPECT_TRUE(SetConsoleMode(Console(), 3));
  EXPECT_TRUE(GetConsoleMode(Console(), &mode));
  EXPECT_EQ(mode, 3u);
  EXPECT_TRUE(CloseHandle(console_input));

  termios after;
  ASSERT_EQ(tcgetattr(input, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
  EXPECT_EQ(Drain(Master()), "");
  close(input);
}

// ---------------------------------------------------------------- the console on a terminal

// A step prints a text and may end the line.
struct Step {
  std::string text;
  bool new_line = true;
};

struct ScreenCase {
  const char* name;
  int columns;
  int rows;
  int start_row;  // where the terminal's cursor is when the program starts
  std::vector<Step> steps;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

std::string Repeat(std::string_view pattern, std::size_t length) {
  std::string text;
  while (text.size() < length) text += pattern;
  text.resize(length);
  return text;
}

constexpr WORD kShellAttribute = 0x1F;  // white on blue
const TerminalModel::Colours kShellColours{97, 44};
const TerminalModel::Colours kProgramColours{37, 40};

// When the layer sends what it holds: once, as the process ends, or at the
// end of every line, as a program that printed a line at a time would have
// it; every one of those ends must leave a shell's buffer whole.
enum class Sending { kAtTheEnd, kAtEveryLineEnd };

// The real console operations through the layer onto a pseudo-terminal,
// read by a model of a terminal whose cursor starts at column 0 of
// start_row, against the console's own screen from the same cursor: every
// cell, its colours, the cursor and the rows scrolled away agree, and
// nothing else was sent. Keys typed ahead are still waiting afterwards.
// The same bytes in a shell's buffer in an editor give every line whole,
// as one line however many rows it took, in the program's colours, with
// the buffer's own colours back at every end.
using ScreenParameters = std::tuple<ScreenCase, bool, Sending>;
class ConsoleOnATerminalTest : public testing::TestWithParam<ScreenParameters> {};

TEST_P(ConsoleOnATerminalTest, ShowsWhatTheConsoleShows) {
  const auto& [c, translate_line_feeds, sending] = GetParam();
  PseudoTerminal terminal(c.columns, c.rows, translate_line_feeds);
  ASSERT_TRUE(terminal.Opened());
  const std::string typed = "ls -l\r";
  ASSERT_EQ(write(terminal.Master(), typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));

  ConsoleModel console(c.columns, c.rows, fake::Cell{' ', kShellAttribute}, 0, c.start_row);
  TerminalModel shown(c.columns, c.rows);
  shown.colours = kShellColours;
  for (int row = 0; row < c.rows; ++row) {
    shown.screen[static_cast<std::size_t>(row)] = shown.BlankRow();
    const std::string mark = "r" + std::to_string(row);
    for (int x = 0; x < c.columns && x < static_cast<int>(mark.size()); ++x) {
      console.At(x, row) = fake::Cell{mark[static_cast<std::size_t>(x)], kShellAttribute};
      shown.At(x, row).glyph = std::string(1, mark[static_cast<std::size_t>(x)]);
    }
  }
  shown.colours = TerminalModel::Colours{};
  shown.y = c.start_row;
  ShellBufferModel buffer;
  std::vector<std::string> expected_lines;
  std::string line;

  ResetProgramState(terminal.Console());
  auto send = [&](const char* when) {
    const std::string bytes = Sent(terminal.Master());
    shown.Feed(bytes);
    buffer.Feed(bytes);
    EXPECT_EQ(shown.colours, TerminalModel::Colours{}) << "colours left behind " << when;
    EXPECT_EQ(buffer.colours, TerminalModel::Colours{}) << "buffer's colours left " << when;
  };
  for (const Step& step : c.steps) {
    ConsolePrint(step.text);
    console.Print(step.text);
    for (const char byte : step.text) line += kCp437Glyphs[static_cast<unsigned char>(byte)];
    if (step.new_line) {
      // A line that fills its row exactly is followed by a blank one.
      const bool filled_exactly = !step.text.empty() && console.x == 0;
      ConsoleNewLine();
      console.NewLine();
      expected_lines.push_back(std::exchange(line, {}));
      if (filled_exactly) expected_lines.emplace_back();
      if (sending == Sending::kAtEveryLineEnd) send("at a line's end");
    }
  }
  send("at the end");

  EXPECT_EQ(shown.unexpected, std::vector<std::string>{});
  for (int y = 0; y < c.rows; ++y) {
    for (int x = 0; x < c.columns; ++x) {
      const fake::Cell& expected = console.At(x, y);
      const TerminalModel::Cell& cell = shown.At(x, y);
      EXPECT_EQ(cell.glyph, kCp437Glyphs[static_cast<unsigned char>(expected.ch)])
          << "cell (" << x << ", " << y << ")";
      EXPECT_EQ(cell.colours, expected.attributes == 7 ? kProgramColours : kShellColours)
          << "colours of cell (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(shown.x, console.x);
  EXPECT_EQ(shown.y, console.y);
  EXPECT_EQ(static_cast<int>(shown.scrollback.size()), console.scrolls);

  buffer.ShellWritesAgain();
  expected_lines.emplace_back();  // where the shell goes on
  std::vector<std::string> buffer_lines;
  for (const ShellBufferModel::Line& buffer_line : buffer.lines) {
    std::string text;
    for (const ShellBufferModel::Char& ch : buffer_line) {
      text += ch.glyph;
      EXPECT_EQ(ch.colours, kProgramColours) << "colours of " << ch.glyph << " in the buffer";
    }
    buffer_lines.push_back(text);
  }
  EXPECT_EQ(buffer_lines, expected_lines);

  char waiting[64];
  const ssize_t got = read(terminal.Slave(), waiting, sizeof waiting);
  EXPECT_EQ(std::string(waiting, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), typed);
}

const std::vector<Step> kReport = {
    {"VORKA - The Base Converter - Version 1.0"},
    {"Binary       : 11111111"},
    {"Decimal      : 255"},
};

INSTANTIATE_TEST_SUITE_P(
    Screens, ConsoleOnATerminalTest,
    testing::Combine(
        testing::Values(
            ScreenCase{"ReportAtTheTop", 80, 8, 0, kReport},
            ScreenCase{"ReportInTheMiddle", 80, 8, 4, kReport},
            ScreenCase{"ReportScrollingFromTheLastRow", 80, 8, 7, kReport},
            ScreenCase{"WrappingInANarrowScreen", 12, 6, 1, kReport},
            ScreenCase{"WrappingAtTheBottom", 12, 6, 5, kReport},
            ScreenCase{"ExactlyOneRowMidScreen", 10, 5, 1, {{"0123456789"}}},
            ScreenCase{"ExactlyOneRowThenMore", 10, 5, 1, {{"0123456789", false}, {"fg"}}},
            ScreenCase{"ExactlyTheLastRow", 10, 5, 4, {{"0123456789"}}},
            ScreenCase{"ExactlyTheLastRowThenMore", 10, 5, 4, {{"0123456789", false}, {"fg"}}},
            ScreenCase{"TwoBytesCompleteTheLastRow", 10, 5, 4, {{"12345678", false}, {"abcd"}}},
            ScreenCase{"LongerThanTheScreen", 10, 5, 0, {{Repeat("abcdefghijklm", 67)}}},
            ScreenCase{"ControlBytesAsCells", 20, 3, 2, {{std::string("xy\r\n\tz\x1b[2J\a", 11)}}},
            ScreenCase{"WiderThan255Columns", 300, 4, 2,
                       {{Repeat("0123456789", 300)}, {Repeat("abc", 301)}}},
            ScreenCase{"OneColumn", 1, 4, 0, {{"ab"}, {"c"}}}),
        testing::Bool(), testing::Values(Sending::kAtTheEnd, Sending::kAtEveryLineEnd)),
    [](const testing::TestParamInfo<ScreenParameters>& param_info) {
      return std::string(std::get<0>(param_info.param).name) +
             (std::get<1>(param_info.param) ? "_OutputTranslated" : "_Raw") +
             (std::get<2>(param_info.param) == Sending::kAtTheEnd ? "_SentAtTheEnd"
                                                                  : "_SentAtEveryLineEnd");
    });

// A terminal of one row has only its last row: every scroll is a line feed
// that sends the row to the scrollback.
TEST(ConsoleOnATerminal, OneRowScrollsIntoTheScrollback) {
  PseudoTerminal terminal(5, 1);
  ASSERT_TRUE(terminal.Opened());
  ResetProgramState(terminal.Console());
  ConsolePrint("abcdefg");
  ConsoleNewLine();
  ConsolePrint("xy");
  TerminalModel shown(5, 1);
  shown.Feed(Sent(terminal.Master()));
  EXPECT_EQ(shown.unexpected, std::vector<std::string>{});
  std::vector<std::string> rows;
  for (const auto* from : {&shown.scrollback, &shown.screen}) {
    for (const TerminalModel::Row& row : *from) {
      std::string text;
      for (const TerminalModel::Cell& cell : row) text += cell.glyph;
      rows.push_back(text);
    }
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"abcde", "fg   ", "xy   "}));
  EXPECT_EQ(shown.x, 2);
}

TEST(NotATerminal, EveryConsoleCallFailsAndNothingIsWritten) {
  // A new process: the descriptor numbers of the terminals that earlier
  // tests learned and closed come round again.
  ForgetConsoleState();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const HANDLE pipe_handle = HandleFromDescriptor(ends[1]);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const auto cells = Cells("abc");
  SMALL_RECT region{0, 0, 2, 0};
  CHAR_INFO fill = cells[0];
  const SMALL_RECT whole{0, 1, 79, 23};
  EXPECT_FALSE(GetConsoleMode(pipe_handle, &mode));
  EXPECT_FALSE(SetConsoleMode(pipe_handle, 3));
  EXPECT_FALSE(GetConsoleScreenBufferInfo(pipe_handle, &info));
  EXPECT_FALSE(WriteConsoleOutputA(pipe_handle, cells.data(), COORD{3, 1}, COORD{0, 0}, &region));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(pipe_handle, &whole, nullptr, COORD{0, 0}, &fill));
  EXPECT_FALSE(SetConsoleCursorPosition(pipe_handle, COORD{0, 0}));
  EXPECT_FALSE(GetConsoleMode(INVALID_HANDLE_VALUE, &mode));
  EXPECT_FALSE(GetConsoleMode(nullptr, &mode));
  close(ends[1]);
  EXPECT_EQ(Drain(ends[0]), "");
  close(ends[0]);
}

TEST(StandardHandles, AreNeverNullAndDistinct) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  for (const HANDLE handle : {input, output, error}) {
    EXPECT_NE(handle, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
  }
  EXPECT_NE(input, output);
  EXPECT_NE(output, error);
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
}

// ---------------------------------------------------------------- whole runs

// With every thread-local slot taken, start-up cannot set up the main
// thread's state: the process ends with 255 and the terminal gets nothing.
TEST(StartupDeathTest, NoThreadLocalSlotEndsWith255BeforeAnyOutput) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps the terminal opened here
  winsize size{};
  size.ws_col = kColumns;
  size.ws_row = kRows;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const char* const argv[] = {"vorka", "/h", "ff"};
  EXPECT_EXIT(
      {
        dup2(slave, STDOUT_FILENO);
        ForgetConsoleState();
        RememberProcessArguments(3, argv);
        while (TlsAlloc() != TLS_OUT_OF_INDEXES) {
        }
        ProcessEntry();
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EQ(Drain(master), "");
  close(slave);
  close(master);
}


// What a run's standard descriptors are.
enum class Stream { kTerminal, kPipe };

struct WholeRunCase {
  const char* name;
  std::vector<const char*> argv;
  Stream input, output, error;
  int status;
  // The calls made on standard input, output and error, as
  // "ioctl 0 1 0, write 0 1 0".
  std::string calls;
  bool drawn;  // whether the terminal was drawn on
};

void PrintTo(const WholeRunCase& c, std::ostream* out) { *out << c.name; }

class WholeRunTest : public testing::TestWithParam<WholeRunCase> {};

// The program from its entry to its exit on descriptors of each kind: the
// layer asks each output stream once at most, standard input never, and
// sends a run in one write. Nothing reaches a pipe.
TEST_P(WholeRunTest, AsksEachStreamOnceAndWritesOnce) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps the descriptors opened here
  const WholeRunCase& c = GetParam();
  PseudoTerminal terminal(kColumns * 8, kRows * 4);
  ASSERT_TRUE(terminal.Opened());
  int pipe_ends[2];
  int report[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(pipe(report), 0);
  const auto run = [&] {
    const Stream kinds[] = {c.input, c.output, c.error};
    for (int fd = 0; fd < 3; ++fd) {
      dup2(kinds[fd] == Stream::kTerminal ? terminal.Slave() : pipe_ends[1], fd);
    }
    ForgetConsoleState();
    RememberProcessArguments(static_cast<int>(c.argv.size()), c.argv.data());
    posix_calls::ForgetCalls();
    posix_calls::ReportCallsAtExit(report[1]);
    ProcessEntry();
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(c.status), "");
  close(report[1]);
  close(pipe_ends[1]);
  EXPECT_EQ(Drain(report[0]), c.calls);
  const std::string drawn = Drain(terminal.Master());
  EXPECT_EQ(!drawn.empty(), c.drawn) << drawn;
  EXPECT_EQ(Drain(pipe_ends[0]), "");
  close(report[0]);
  close(pipe_ends[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, WholeRunTest,
    testing::Values(
        WholeRunCase{"ReportOnTheTerminal", {"vorka", "/h", "ff"}, Stream::kTerminal,
                     Stream::kTerminal, Stream::kTerminal, 255, "ioctl 0 1 0, write 0 1 0", true},
        WholeRunCase{"HelpOnTheTerminal", {"vorka", "/?"}, Stream::kTerminal, Stream::kTerminal,
                     Stream::kTerminal, 0, "ioctl 0 1 0, write 0 1 0", true},
        WholeRunCase{"SilentOnTheTerminal", {"vorka", "/b"}, Stream::kTerminal,
                     Stream::kTerminal, Stream::kTerminal, 0, "ioctl 0 1 0, write 0 0 0", false},
        WholeRunCase{"OutputToAPipeErrorOnTheTerminal", {"vorka", "-5"}, Stream::kTerminal,
                     Stream::kPipe, Stream::kTerminal, 251, "ioctl 0 1 1, write 0 0 1", true},
        WholeRunCase{"NoTerminal", {"vorka", "/h", "ff"}, Stream::kPipe, Stream::kPipe,
                     Stream::kPipe, 255, "ioctl 0 1 1, write 0 0 0", false},
        WholeRunCase{"TerminalOnStandardInputAlone", {"vorka", "/h", "ff"}, Stream::kTerminal,
                     Stream::kPipe, Stream::kPipe, 255, "ioctl 0 1 1, write 0 0 0", false},
        WholeRunCase{"HelpWithoutATerminal", {"vorka"}, Stream::kTerminal, Stream::kPipe,
                     Stream::kPipe, 0, "ioctl 0 1 1, write 0 0 0", false}),
    [](const testing::TestParamInfo<WholeRunCase>& param_info) { return param_info.param.name; });

}  // namespace
