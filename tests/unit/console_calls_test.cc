// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The stand-in's console calls on real descriptors: a pseudo-terminal for a
// console, read through a model of a terminal; a pipe for everything that
// is not one. What the calls learn of standard output and error lasts for
// the run, so each case makes its calls in a child process of its own, as
// the program runs in a process of its own, with the case's descriptors as
// its standard ones.
#include <fcntl.h>
#include <poll.h>
#if __has_include(<pty.h>)  // Linux; the BSDs and macOS declare openpty in <util.h>
#include <pty.h>
#else
#include <util.h>
#endif
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/startup.h"
#include "console_calls.h"
#include "console_model.h"
#include "cp437.h"
#include "posix_calls.h"
#include "process_calls.h"
#include "program_state.h"
#include "terminal_model.h"
#include "winapi.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 5;

// Everything the other end has written. From a pipe: up to its end, which
// comes when every writer has closed it. From a terminal's master side: a
// mark is written through the terminal behind what is there, and what came
// before the mark is all there was, as a terminal keeps the order of what
// is written to it.
std::string Drain(int fd) {
  static constexpr std::string_view kMark = "<drained>";
  std::string bytes;
  char buffer[4096];
  const char* const terminal = ptsname(fd);
  if (terminal != nullptr) {
    const int writer = open(terminal, O_WRONLY | O_NOCTTY);
    if (writer < 0 || write(writer, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) {
      ADD_FAILURE() << "cannot write to the terminal " << terminal;
    }
    if (writer >= 0) close(writer);
  }
  while (terminal == nullptr || bytes.find(kMark) == std::string::npos) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 30000) <= 0) {
      ADD_FAILURE() << "nothing more within 30 s, after " << testing::PrintToString(bytes);
      return bytes;
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t mark = bytes.find(kMark);
  if (terminal != nullptr && mark != std::string::npos) bytes.erase(mark, kMark.size());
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

HANDLE StandardInput() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE StandardError() { return GetStdHandle(STD_ERROR_HANDLE); }

using Texts = std::vector<std::string>;
// How a child process hands a text back to the case.
using Tell = std::function<void(std::string_view)>;

// The standard descriptors of a child process; kInherited: the test's own.
constexpr int kInherited = -1;
struct StandardDescriptors {
  int input = kInherited;
  int output = kInherited;
  int error = kInherited;
};

// Runs `calls` in a child process with the given standard descriptors and
// gives back what it told, in order. The child ends when the calls are
// made; one that ends otherwise fails the case.
Texts InNewProcess(StandardDescriptors standard, const std::function<void(const Tell&)>& calls) {
  int told[2];
  if (pipe(told) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(told[0]);
    const int descriptors[] = {standard.input, standard.output, standard.error};
    for (int fd = 0; fd < 3; ++fd) {
      if (descriptors[fd] != kInherited) dup2(descriptors[fd], fd);
    }
    calls([&](std::string_view text) {
      const auto size = static_cast<std::uint32_t>(text.size());
      write(told[1], &size, sizeof size);
      write(told[1], text.data(), text.size());
    });
    _exit(0);
  }
  close(told[1]);
  // Read while the child runs: a pipe holds only so much.
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(told[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  close(told[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
  Texts texts;
  for (std::size_t at = 0; at + sizeof(std::uint32_t) <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at, sizeof size);
    at += sizeof size;
    texts.push_back(bytes.substr(at, size));
    at += size;
  }
  return texts;
}

std::string Answer(BOOL answer) { return answer ? "TRUE" : "FALSE"; }

std::string Describe(BOOL answer, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  if (!answer) return "FALSE";
  const auto number = [](SHORT value) { return std::to_string(value); };
  return "size " + number(info.dwSize.X) + "x" + number(info.dwSize.Y) + ", cursor (" +
         number(info.dwCursorPosition.X) + ", " + number(info.dwCursorPosition.Y) +
         "), attribute " + std::to_string(info.wAttributes) + ", window (" +
         number(info.srWindow.Left) + ", " + number(info.srWindow.Top) + ")-(" +
         number(info.srWindow.Right) + ", " + number(info.srWindow.Bottom) + ")";
}

std::string ScreenBufferInfo() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const BOOL answer = GetConsoleScreenBufferInfo(StandardOutput(), &info);
  return Describe(answer, info);
}

// A pseudo-terminal of the given size.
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

  // The calls made in a child process whose standard output is this terminal.
  Texts DrawnOn(const std::function<void(const Tell&)>& calls) const {
    return InNewProcess({kInherited, slave_, kInherited}, calls);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.Opened()); }
  int Master() const { return terminal_.Master(); }
  Texts DrawnOn(const std::function<void(const Tell&)>& calls) const {
    return terminal_.DrawnOn(calls);
  }

  PseudoTerminal terminal_{kColumns, kRows};
};

TEST_F(TerminalTest, ReportsTheTerminalSizeAndTheCursorAtTheStartOfTheLastRow) {
  const Texts told = DrawnOn([&](const Tell& tell) {
    tell(ScreenBufferInfo());
    tell(Drain(Master()));
  });
  EXPECT_EQ(told, (Texts{"size 10x5, cursor (0, 4), attribute 7, window (0, 0)-(9, 4)", ""}))
      << "the terminal was sent something";
}

TEST_F(TerminalTest, CarriesTheCursorAndLearnsTheSizeOncePerRun) {
  const int slave = terminal_.Slave();
  const Texts told = DrawnOn([&](const Tell& tell) {
    tell(Answer(SetConsoleCursorPosition(StandardOutput(), COORD{7, kRows - 1})));
    // The cursor moves when something is drawn or at the end.
    tell(Drain(Master()));
    tell(Sent(Master()));
    tell(ScreenBufferInfo());
    // A run lasts milliseconds: a resize meanwhile is not asked after.
    winsize smaller{};
    smaller.ws_col = 4;
    smaller.ws_row = 2;
    tell(Answer(ioctl(slave, TIOCSWINSZ, &smaller) == 0));
    tell(ScreenBufferInfo());
  });
  EXPECT_EQ(told, (Texts{"TRUE", "", "\x1b[7C",
                         "size 10x5, cursor (7, 4), attribute 7, window (0, 0)-(9, 4)", "TRUE",
                         "size 10x5, cursor (7, 4), attribute 7, window (0, 0)-(9, 4)"}));
  // The next run learns the new size, with the cursor at its start.
  EXPECT_EQ(DrawnOn([](const Tell& tell) { tell(ScreenBufferInfo()); }),
            Texts{"size 4x2, cursor (0, 1), attribute 7, window (0, 0)-(3, 1)"});
}

// A terminal that reports no size, as a serial line may, is taken as 80 by
// 24; positions are 16-bit, so a larger one is held at 32767.
struct ReportedSizeCase {
  int columns;
  int rows;
  const char* info;
};

class ReportedSizeTest : public testing::TestWithParam<ReportedSizeCase> {};

TEST_P(ReportedSizeTest, GivesTheScreenBuffersSize) {
  const ReportedSizeCase& c = GetParam();
  PseudoTerminal terminal(c.columns, c.rows);
  ASSERT_TRUE(terminal.Opened());
  EXPECT_EQ(terminal.DrawnOn([](const Tell& tell) { tell(ScreenBufferInfo()); }),
            Texts{c.info});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReportedSizeTest,
    testing::Values(
        ReportedSizeCase{0, 0, "size 80x24, cursor (0, 23), attribute 7, window (0, 0)-(79, 23)"},
        ReportedSizeCase{0, 50, "size 80x24, cursor (0, 23), attribute 7, window (0, 0)-(79, 23)"},
        ReportedSizeCase{100, 0, "size 80x24, cursor (0, 23), attribute 7, window (0, 0)-(79, 23)"},
        ReportedSizeCase{1, 1, "size 1x1, cursor (0, 0), attribute 7, window (0, 0)-(0, 0)"},
        ReportedSizeCase{132, 43,
                         "size 132x43, cursor (0, 42), attribute 7, window (0, 0)-(131, 42)"},
        ReportedSizeCase{40000, 65535, "size 32767x32767, cursor (0, 32766), attribute 7, "
                                       "window (0, 0)-(32766, 32766)"}));

TEST_F(TerminalTest, RefusesACursorOutsideTheScreen) {
  const Texts told = DrawnOn([&](const Tell& tell) {
    for (const COORD outside : {COORD{kColumns, 0}, COORD{0, kRows}, COORD{-1, 0}}) {
      tell(Answer(SetConsoleCursorPosition(StandardOutput(), outside)));
    }
    tell(Sent(Master()));
  });
  EXPECT_EQ(told, (Texts{"FALSE", "FALSE", "FALSE", ""}));
}

std::string Region(BOOL answer, const SMALL_RECT& region) {
  return Answer(answer) + " (" + std::to_string(region.Left) + ", " + std::to_string(region.Top) +
         ")-(" + std::to_string(region.Right) + ", " + std::to_string(region.Bottom) + ")";
}

TEST_F(TerminalTest, DrawsCellsFromTheTerminalsCursorAndLeavesTheConsoleCursor) {
  const Texts told = DrawnOn([&](const Tell& tell) {
    const auto cells = Cells("a\nc");
    SMALL_RECT region{2, kRows - 1, 4, kRows - 1};
    tell(Region(WriteConsoleOutputA(StandardOutput(), cells.data(), COORD{3, 1}, COORD{0, 0},
                                    &region),
                region));
    tell(ScreenBufferInfo());
    tell(Sent(Master()));
  });
  // At the end, back to the console's cursor from behind the cells, and
  // the terminal's own colours.
  EXPECT_EQ(told, (Texts{"TRUE (2, 4)-(4, 4)",
                         "size 10x5, cursor (0, 4), attribute 7, window (0, 0)-(9, 4)",
                         "\x1b[2C\x1b[37;40ma\xe2\x97\x99" "c\r\x1b[0m"}));
}

TEST_F(TerminalTest, ClipsCellsToTheScreen) {
  const Texts told = DrawnOn([&](const Tell& tell) {
    const auto cells = Cells("abcdef");
    SMALL_RECT region{7, kRows - 1, 12, kRows - 1};
    tell(Region(WriteConsoleOutputA(StandardOutput(), cells.data(), COORD{6, 1}, COORD{0, 0},
                                    &region),
                region));
    tell(Sent(Master()));
  });
  EXPECT_EQ(told, (Texts{"TRUE (7, 4)-(9, 4)", "\x1b[7C\x1b[37;40mabc\r\x1b[0m"}));
}

// A region wholly off the screen draws nothing and says so, as the console
// does, with its right edge left of its left or its bottom above its top;
// an origin outside the buffer is refused.
TEST_F(TerminalTest, DrawsNothingOffTheScreenOrFromOutsideTheBuffer) {
  struct Case {
    COORD origin;
    SMALL_RECT region;
    const char* answer;
  };
  const Case cases[] = {
      {COORD{0, 0}, SMALL_RECT{kColumns, kRows - 1, kColumns + 2, kRows - 1},
       "TRUE (10, 4)-(9, 3)"},
      {COORD{0, 0}, SMALL_RECT{0, kRows, 2, kRows}, "TRUE (0, 5)-(-1, 4)"},
      {COORD{0, 0}, SMALL_RECT{-5, kRows - 1, -3, kRows - 1}, "TRUE (-5, 4)-(-6, 3)"},
      {COORD{0, 0}, SMALL_RECT{0, -3, 2, -1}, "TRUE (0, -3)-(-1, -4)"},
      {COORD{3, 0}, SMALL_RECT{0, kRows - 1, 2, kRows - 1}, "FALSE (0, 4)-(2, 4)"},
      {COORD{0, 1}, SMALL_RECT{0, kRows - 1, 2, kRows - 1}, "FALSE (0, 4)-(2, 4)"},
      {COORD{-1, 0}, SMALL_RECT{0, kRows - 1, 2, kRows - 1}, "FALSE (0, 4)-(2, 4)"},
      {COORD{0, -1}, SMALL_RECT{0, kRows - 1, 2, kRows - 1}, "FALSE (0, 4)-(2, 4)"},
  };
  Texts expected;
  const Texts told = DrawnOn([&](const Tell& tell) {
    const auto cells = Cells("abc");
    for (const Case& c : cases) {
      SMALL_RECT region = c.region;
      tell(Region(WriteConsoleOutputA(StandardOutput(), cells.data(), COORD{3, 1}, c.origin,
                                      &region),
                  region));
    }
    tell(Sent(Master()));
  });
  for (const Case& c : cases) expected.emplace_back(c.answer);
  expected.emplace_back("");
  EXPECT_EQ(told, expected);
}

TEST_F(TerminalTest, ScrollsWithALineFeedInTheFillColours) {
  const Texts told = DrawnOn([&](const Tell& tell) {
    CHAR_INFO fill{};
    fill.Char.AsciiChar = ' ';
    fill.Attributes = 7;
    const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
    tell(Answer(ScrollConsoleScreenBufferA(StandardOutput(), &whole, nullptr, COORD{0, 0}, &fill)));
    tell(Sent(Master()));
  });
  EXPECT_EQ(told, (Texts{"TRUE", "\x1b[37;40m\n\r\x1b[0m"}));
}

TEST_F(TerminalTest, RefusesEveryOtherScroll) {
  const Texts told = DrawnOn([&](const Tell& tell) {
    CHAR_INFO fill{};
    fill.Char.AsciiChar = ' ';
    fill.Attributes = 7;
    CHAR_INFO letter_fill = fill;
    letter_fill.Char.AsciiChar = 'x';
    const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
    const SMALL_RECT part{0, 2, kColumns - 1, kRows - 1};
    const SMALL_RECT narrower{0, 1, kColumns - 2, kRows - 1};
    const SMALL_RECT clip{0, 0, 3, 3};
    const HANDLE output = StandardOutput();
    tell(Answer(ScrollConsoleScreenBufferA(output, &part, nullptr, COORD{0, 0}, &fill)));
    tell(Answer(ScrollConsoleScreenBufferA(output, &narrower, nullptr, COORD{0, 0}, &fill)));
    tell(Answer(ScrollConsoleScreenBufferA(output, &whole, nullptr, COORD{0, 1}, &fill)));
    tell(Answer(ScrollConsoleScreenBufferA(output, &whole, &clip, COORD{0, 0}, &fill)));
    tell(Answer(ScrollConsoleScreenBufferA(output, &whole, nullptr, COORD{0, 0}, &letter_fill)));
    tell(Sent(Master()));
  });
  EXPECT_EQ(told, (Texts{"FALSE", "FALSE", "FALSE", "FALSE", "FALSE", ""}));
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

  const Texts told = InNewProcess({input, terminal_.Slave(), kInherited}, [&](const Tell& tell) {
    const auto mode_of = [](HANDLE handle) {
      DWORD mode = 0xDEAD;
      return GetConsoleMode(handle, &mode) ? std::to_string(mode) : "FALSE";
    };
    const int next_free = dup(STDIN_FILENO);
    close(next_free);
    const HANDLE console_input =
        CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    tell(console_input == INVALID_HANDLE_VALUE || console_input == nullptr ? "no console input"
                                                                           : "console input");
    const int probe = dup(STDIN_FILENO);
    tell(probe == next_free ? "no descriptor taken" : "a descriptor taken");
    // Processed, line and echo input, as a console starts.
    tell(mode_of(console_input));
    tell(Answer(SetConsoleMode(StandardInput(), 0)));
    tell(mode_of(StandardInput()) + " " + mode_of(console_input));
    tell(Answer(SetConsoleMode(console_input, 5)));
    tell(mode_of(StandardInput()) + " " + mode_of(console_input));
    tell(Answer(SetConsoleMode(StandardOutput(), 3)));
    tell(mode_of(StandardOutput()));
    tell(Answer(CloseHandle(console_input)));
    tell(Drain(Master()));
  });
  EXPECT_EQ(told, (Texts{"console input", "no descriptor taken", "7", "TRUE", "0 0", "TRUE",
                         "5 5", "TRUE", "3", "TRUE", ""}));

  termios after;
  ASSERT_EQ(tcgetattr(input, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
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
  // One by one, not as a structured binding: Clang before 16 takes none
  // into a lambda, and one below takes these.
  const ScreenCase& c = std::get<0>(GetParam());
  const bool translate_line_feeds = std::get<1>(GetParam());
  const Sending sending = std::get<2>(GetParam());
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

  // The real operations, in a process of their own, and what they sent.
  const Texts sent = terminal.DrawnOn([&](const Tell& tell) {
    ResetProgramState(StandardOutput());
    for (const Step& step : c.steps) {
      ConsolePrint(step.text);
      if (!step.new_line) continue;
      ConsoleNewLine();
      if (sending == Sending::kAtEveryLineEnd) tell(Sent(terminal.Master()));
    }
    tell(Sent(terminal.Master()));
  });
  for (std::size_t i = 0; i < sent.size(); ++i) {
    shown.Feed(sent[i]);
    buffer.Feed(sent[i]);
    const char* const when = i + 1 < sent.size() ? "at a line's end" : "at the end";
    EXPECT_EQ(shown.colours, TerminalModel::Colours{}) << "colours left behind " << when;
    EXPECT_EQ(buffer.colours, TerminalModel::Colours{}) << "buffer's colours left " << when;
  }
  for (const Step& step : c.steps) {
    console.Print(step.text);
    for (const char byte : step.text) line += kCp437Glyphs[static_cast<unsigned char>(byte)];
    if (step.new_line) {
      // A line that fills its row exactly is followed by a blank one.
      const bool filled_exactly = !step.text.empty() && console.x == 0;
      console.NewLine();
      expected_lines.push_back(std::exchange(line, {}));
      if (filled_exactly) expected_lines.emplace_back();
    }
  }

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
  const Texts sent = terminal.DrawnOn([&](const Tell& tell) {
    ResetProgramState(StandardOutput());
    ConsolePrint("abcdefg");
    ConsoleNewLine();
    ConsolePrint("xy");
    tell(Sent(terminal.Master()));
  });
  ASSERT_EQ(sent.size(), 1u);
  TerminalModel shown(5, 1);
  shown.Feed(sent[0]);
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

// Only standard output and error are screens, and only when they are a
// terminal; the modes are kept for them and for the console's input.
// Every other handle is no console: the calls fail on it and write nothing.
struct NoScreenCase {
  const char* name;
  bool on_a_terminal;  // the standard descriptors are a terminal, else a pipe
  HANDLE (*handle)(int terminal_fd);
  // The answers of the four screen calls, then of GetConsoleMode and
  // SetConsoleMode.
  const char* answers;
};

void PrintTo(const NoScreenCase& c, std::ostream* out) { *out << c.name; }

class NoScreenTest : public testing::TestWithParam<NoScreenCase> {};

TEST_P(NoScreenTest, ScreenCallsFailAndNothingIsWritten) {
  const NoScreenCase& c = GetParam();
  PseudoTerminal terminal(kColumns, kRows);
  ASSERT_TRUE(terminal.Opened());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int standard = c.on_a_terminal ? terminal.Slave() : ends[1];
  const Texts told = InNewProcess({standard, standard, standard}, [&](const Tell& tell) {
    const HANDLE handle = c.handle(terminal.Slave());
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto cells = Cells("abc");
    SMALL_RECT region{0, kRows - 1, 2, kRows - 1};
    const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
    DWORD mode = 0;
    std::string answers = Answer(GetConsoleScreenBufferInfo(handle, &info));
    answers += " " + Answer(WriteConsoleOutputA(handle, cells.data(), COORD{3, 1}, COORD{0, 0},
                                                &region));
    answers += " " + Answer(ScrollConsoleScreenBufferA(handle, &whole, nullptr, COORD{0, 0},
                                                       cells.data()));
    answers += " " + Answer(SetConsoleCursorPosition(handle, COORD{1, kRows - 1}));
    answers += ", modes " + Answer(GetConsoleMode(handle, &mode));
    answers += " " + Answer(SetConsoleMode(handle, 3));
    tell(answers);
    tell(Sent(terminal.Master()));
  });
  close(ends[1]);
  EXPECT_EQ(told, (Texts{c.answers, ""}));
  EXPECT_EQ(Drain(ends[0]), "");
  close(ends[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, NoScreenTest,
    testing::Values(
        NoScreenCase{"OutputToAPipe", false, [](int) { return StandardOutput(); },
                     "FALSE FALSE FALSE FALSE, modes FALSE FALSE"},
        NoScreenCase{"ErrorToAPipe", false, [](int) { return StandardError(); },
                     "FALSE FALSE FALSE FALSE, modes FALSE FALSE"},
        NoScreenCase{"InputWithoutAConsole", false, [](int) { return StandardInput(); },
                     "FALSE FALSE FALSE FALSE, modes FALSE FALSE"},
        NoScreenCase{"InputOfAConsole", true, [](int) { return StandardInput(); },
                     "FALSE FALSE FALSE FALSE, modes TRUE TRUE"},
        NoScreenCase{"ConsoleInput", true,
                     [](int) {
                       return CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
                     },
                     "FALSE FALSE FALSE FALSE, modes TRUE TRUE"},
        // The terminal's own descriptor numbered as the standard handles
        // are: a handle that the calls never give out.
        NoScreenCase{"TheTerminalsOwnDescriptor", true,
                     [](int terminal_fd) {
                       return reinterpret_cast<HANDLE>(
                           reinterpret_cast<std::uintptr_t>(StandardInput()) +
                           static_cast<std::uintptr_t>(terminal_fd - STDIN_FILENO));
                     },
                     "FALSE FALSE FALSE FALSE, modes FALSE FALSE"},
        NoScreenCase{"Invalid", true, [](int) { return INVALID_HANDLE_VALUE; },
                     "FALSE FALSE FALSE FALSE, modes FALSE FALSE"},
        NoScreenCase{"Null", true, [](int) { return HANDLE{nullptr}; },
                     "FALSE FALSE FALSE FALSE, modes FALSE FALSE"}),
    [](const testing::TestParamInfo<NoScreenCase>& param_info) { return param_info.param.name; });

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

// Without the thread-local slot or the memory for the main thread's state,
// taken before the program starts, start-up cannot set up that state: the
// process ends with 255 and the terminal gets nothing.
struct NoThreadStateCase {
  const char* name;
  void (*take)();
};

void PrintTo(const NoThreadStateCase& c, std::ostream* out) { *out << c.name; }

class StartupDeathTest : public testing::TestWithParam<NoThreadStateCase> {};

TEST_P(StartupDeathTest, EndsWith255BeforeAnyOutput) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps the terminal opened here
  PseudoTerminal terminal(kColumns, kRows);
  ASSERT_TRUE(terminal.Opened());
  const char* const argv[] = {"vorka", "/h", "ff"};
  EXPECT_EXIT(
      {
        dup2(terminal.Slave(), STDOUT_FILENO);
        RememberProcessArguments(3, argv);
        GetParam().take();
        ProcessEntry();
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EQ(Drain(terminal.Master()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Taken, StartupDeathTest,
    testing::Values(NoThreadStateCase{"NoThreadLocalSlot", [] { TlsAlloc(); }},
                    NoThreadStateCase{"NoMemoryForTheState",
                                      [] { GlobalAlloc(GMEM_FIXED, 64); }}),
    [](const testing::TestParamInfo<NoThreadStateCase>& param_info) {
      return param_info.param.name;
    });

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
