// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The whole program on two consoles that must agree. The input gives a
// console size (1x1 to 300x100) and an argument vector, the program's name
// first. The program runs twice:
// - here, from start-up on, on the in-memory screen buffer of the unit
//   tests (fake_winapi.cc), with the command line that the Unix layer
//   builds from those arguments; every step of its arithmetic is done on
//   the x87 unit and in software, which must agree (extended_both_paths.cc);
// - as the real Unix program of this tree (built with the same sanitizers)
//   on a pseudo-terminal of that size, whose bytes the terminal model
//   replays.
// The two screens, cell by cell (glyph and colours), the cursor, and the
// exit status as Unix carries it (its low 8 bits) must be the same; so
// must the terminal model find nothing it does not expect. Any difference
// is a failure, and libFuzzer keeps the input.
//
// One difference is by design: on a console of one row the scroll
// rectangle (rows 1 to R - 1) is empty, and the screen buffer keeps its
// row, where the terminal's line feed sends the row to its scrollback, so
// that the report can be read there. On one row only the cursor and the
// exit status are compared.
//
// Input layout: two bytes of columns, one of rows, then the arguments,
// each ended by a zero byte (the last one by the input's end).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console/startup.h"
#include "cp437.h"
#include "fake_winapi.h"
#include "fuzz_check.h"
#include "terminal_model.h"

namespace {

constexpr int kMaxColumns = 300;
constexpr int kMaxRows = 100;
// Cells the program did not touch are told apart from the blanks it
// writes and the blank rows its scrolls bring in.
constexpr WORD kUntouchedAttribute = 0x1F;
// The program's text colour, light grey on black, as the Unix layer sends it.
const TerminalModel::Colours kProgramColours{37, 40};
const TerminalModel::Colours kTerminalColours{39, 49};

struct Run {
  std::vector<std::string> arguments;
  int columns = 0;
  int rows = 0;
};

Run Decode(const std::uint8_t* data, std::size_t size) {
  Run run;
  const unsigned wide = size > 0 ? data[0] | (size > 1 ? data[1] << 8 : 0) : 0;
  run.columns = 1 + static_cast<int>(wide % kMaxColumns);
  run.rows = 1 + (size > 2 ? data[2] % kMaxRows : 0);
  std::string argument;
  for (std::size_t i = 3; i < size; ++i) {
    if (data[i] == 0) {
      run.arguments.push_back(argument);
      argument.clear();
    } else {
      argument += static_cast<char>(data[i]);
    }
  }
  run.arguments.push_back(argument);
  return run;
}

// The arguments as argv has them, ended by a null pointer.
std::vector<char*> ArgumentVector(const Run& run) {
  std::vector<char*> argv(run.arguments.size() + 1, nullptr);
  std::transform(run.arguments.begin(), run.arguments.end(), argv.begin(),
                 [](const std::string& argument) { return const_cast<char*>(argument.c_str()); });
  return argv;
}

std::string Shown(const std::string& text) {
  std::string shown;
  for (const unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return shown;
}

std::string Describe(const Run& run) {
  std::string text = std::to_string(run.columns) + "x" + std::to_string(run.rows) + ":";
  for (const std::string& argument : run.arguments) text += " [" + Shown(argument) + "]";
  return text;
}

struct FakeResult {
  UINT status = 0;
};

// The in-memory console: a screen of the run's size with the cursor at the
// start of its last row, where the Unix layer takes the terminal's cursor
// to be, and every standard handle a console.
FakeResult RunOnTheScreenBuffer(const Run& run) {
  const std::vector<char*> argv = ArgumentVector(run);
  const int argc = static_cast<int>(run.arguments.size());
  std::string line(CommandLineSize(argc, argv.data()), '\0');
  WriteCommandLine(argc, argv.data(), line.data());
  line.pop_back();  // the terminating zero

  fake::Reset(run.columns, run.rows);
  fake::FillScreen(' ', kUntouchedAttribute);
  fake::SetCursor(0, run.rows - 1);
  fake::SetCommandLine(line);
  FakeResult result;
  try {
    ProcessEntry();
  } catch (const fake::ProcessExited& exited) {
    result.status = exited.code;
  }
  return result;
}

struct TerminalResult {
  std::string bytes;
  int status = -1;
};

// The Unix program on a pseudo-terminal: standard input, output and error
// all the terminal, as in an interactive shell.
TerminalResult RunOnATerminal(const Run& run) {
  int controller = -1;
  int terminal = -1;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(run.columns);
  size.ws_row = static_cast<unsigned short>(run.rows);
  if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) FuzzFailure("openpty failed");
  std::vector<char*> argv = ArgumentVector(run);
  const pid_t child = fork();
  if (child < 0) FuzzFailure("fork failed");
  if (child == 0) {
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    dup2(terminal, STDERR_FILENO);
    close(controller);
    if (terminal > STDERR_FILENO) close(terminal);
    execv(VORKA_PROGRAM, argv.data());
    _exit(127);
  }
  // Read while the program runs, so that it never waits for room. The
  // terminal is kept open here: when the last descriptor of a terminal
  // closes, what is still on its way to the other side may be dropped.
  // Once the program has ended, a mark written behind its output tells
  // that everything before it has arrived. A program that never ends is
  // caught by libFuzzer's time limit per input.
  static constexpr std::string_view kMark = "<the end of the run>";
  TerminalResult result;
  char buffer[4096];
  int wait_status = 0;
  bool ended = false;
  while (!ended || result.bytes.find(kMark) == std::string::npos) {
    if (!ended && waitpid(child, &wait_status, WNOHANG) == child) {
      ended = true;
      if (write(terminal, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) {
        FuzzFailure("%s: cannot write to the terminal", Describe(run).c_str());
      }
    }
    pollfd readable{controller, POLLIN, 0};
    if (poll(&readable, 1, 10) <= 0) continue;
    const ssize_t got = read(controller, buffer, sizeof buffer);
    if (got <= 0) FuzzFailure("%s: the terminal failed", Describe(run).c_str());
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  result.bytes.erase(result.bytes.find(kMark));
  close(terminal);
  close(controller);
  if (!WIFEXITED(wait_status)) {
    FuzzFailure("%s: the program ended by signal %d", Describe(run).c_str(), WTERMSIG(wait_status));
  }
  result.status = WEXITSTATUS(wait_status);
  return result;
}

TerminalModel::Colours ColoursOf(WORD attribute) {
  if (attribute == 7) return kProgramColours;
  if (attribute == kUntouchedAttribute) return kTerminalColours;
  return TerminalModel::Colours{-1, -1};  // the program writes no other colours
}

void Compare(const Run& run, const FakeResult& fake_result, const TerminalResult& terminal_result) {
  const std::string what = Describe(run);
  if (static_cast<int>(fake_result.status & 0xFF) != terminal_result.status) {
    FuzzFailure("%s: exit status %u on the screen buffer, %d on the terminal", what.c_str(),
                fake_result.status, terminal_result.status);
  }
  TerminalModel model(run.columns, run.rows);
  model.y = run.rows - 1;
  model.Feed(terminal_result.bytes);
  if (!model.unexpected.empty()) {
    FuzzFailure("%s: the terminal was sent what it does not expect: %s", what.c_str(),
                model.unexpected.front().c_str());
  }
  for (int y = 0; y < run.rows && run.rows > 1; ++y) {
    for (int x = 0; x < run.columns; ++x) {
      const fake::Cell cell = fake::CellAt(x, y);
      const TerminalModel::Cell& drawn = model.At(x, y);
      const std::string_view glyph = kCp437Glyphs[static_cast<unsigned char>(cell.ch)];
      if (drawn.glyph != glyph || !(drawn.colours == ColoursOf(cell.attributes))) {
        FuzzFailure("%s: cell (%d, %d) is \"%s\" in %d;%d on the terminal, \"%s\" with attribute "
                    "0x%X on the screen buffer",
                    what.c_str(), x, y, Shown(drawn.glyph).c_str(), drawn.colours.foreground,
                    drawn.colours.background, Shown(std::string(glyph)).c_str(), cell.attributes);
      }
    }
  }
  const COORD cursor = fake::Cursor();
  if (model.x != cursor.X || model.y != cursor.Y) {
    FuzzFailure("%s: the cursor is at (%d, %d) on the terminal, at (%d, %d) on the screen buffer",
                what.c_str(), model.x, model.y, cursor.X, cursor.Y);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (access(VORKA_PROGRAM, X_OK) != 0) FuzzFailure("no program at %s", VORKA_PROGRAM);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Run run = Decode(data, size);
  Compare(run, RunOnTheScreenBuffer(run), RunOnATerminal(run));
  return 0;
}
