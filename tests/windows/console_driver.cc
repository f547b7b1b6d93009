// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Starts VORKA.exe with literal command lines and reads back, through the
// console API, what it left behind: the cells and their colours, the cursor,
// the exit status, the console modes. Every case gets a screen buffer of its
// own, filled with the console's own colours (white on blue) and one letter
// a row, so that each written, scrolled or untouched cell can be told apart.
//
//   vorka_console_driver [GoogleTest options] [--emulated] [path of VORKA.exe]
//                                              (default: beside this program)
//
// --gtest_filter picks cases. --emulated allows for a program whose start
// takes a minute (32-bit Windows code under qemu): longer waits. It needs a
// console: under Wine, a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected_texts.h"
#include "winapi.h"

namespace {

constexpr WORD kConsoleColours = 0x1F;  // white on blue: never the program's
constexpr WORD kProgramColours = 0x07;  // light grey on black

// How long a run may take, and how long a caught process gets to act on a
// console event: far more than a quiet machine needs (a native run ends
// within a second), as other builds may share its two cores. Under
// emulation Wine's start-up of a 32-bit process alone takes about a minute.
DWORD g_run_timeout_ms = 120000;
DWORD g_event_wait_ms = 2000;

// The banner and the report lines of "/h ff", from tests/expected/.
std::vector<std::string> ReportOfFF() {
  std::vector<std::string> lines = expected::Banner();
  for (std::string& line : expected::ReportLines("11111111", "377", " 255", "FF", " 2")) lines.push_back(line);
  return lines;
}

std::string g_program;  // full path of VORKA.exe
HANDLE g_console_input = INVALID_HANDLE_VALUE;

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\t') quoted += "\\t";
    else quoted += c;
  }
  return quoted + "\"";
}

// What a case had to do differently from the plan: shown with its result.
void Note(const std::string& what) {
  testing::Test::RecordProperty("note", what);
  std::printf("note: %s\n", what.c_str());
}

SECURITY_ATTRIBUTES* Inheritable() {
  static SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return &attributes;
}

// ---- Screen buffers ----

// A screen buffer of the case's own, closed with it.
struct Screen {
  HANDLE handle = INVALID_HANDLE_VALUE;
  int columns = 0;
  int rows = 0;
  Screen(int columns_, int rows_, int cursor_x, int cursor_y);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

char RowLetter(int y) { return static_cast<char>('a' + y % 26); }

// A fresh screen buffer of the given size, the cursor where the case wants it.
Screen::Screen(int columns_, int rows_, int cursor_x, int cursor_y)
    : handle(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       Inheritable(), CONSOLE_TEXTMODE_BUFFER, nullptr)),
      columns(columns_),
      rows(rows_) {
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "setup: CreateConsoleScreenBuffer failed";
  // The window may not be larger than the buffer: shrink it first.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(handle, &info);
  SMALL_RECT window{0, 0, static_cast<SHORT>(std::min<int>(columns, info.srWindow.Right + 1) - 1),
                    static_cast<SHORT>(std::min<int>(rows, info.srWindow.Bottom + 1) - 1)};
  SetConsoleWindowInfo(handle, TRUE, &window);
  EXPECT_TRUE(SetConsoleScreenBufferSize(handle, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}))
      << "setup: SetConsoleScreenBufferSize failed";
  for (int y = 0; y < rows; ++y) {
    DWORD done = 0;
    const COORD start{0, static_cast<SHORT>(y)};
    FillConsoleOutputCharacterA(handle, RowLetter(y), static_cast<DWORD>(columns), start, &done);
    FillConsoleOutputAttribute(handle, kConsoleColours, static_cast<DWORD>(columns), start, &done);
  }
  SetConsoleCursorPosition(handle, COORD{static_cast<SHORT>(cursor_x), static_cast<SHORT>(cursor_y)});
}

// A row as text and colours: '7' for the program's, 'c' for the console's.
struct Row {
  std::string text;
  std::string colours;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) { *out << Quoted(row.text) << " " << row.colours; }

// A row as the screen buffer had it before the program ran.
Row ConsoleRow(const Screen& screen, int y) {
  const auto width = static_cast<std::size_t>(screen.columns);
  return Row{std::string(width, RowLetter(y)), std::string(width, 'c')};
}

// A blank row brought in by a scroll.
Row BlankRow(const Screen& screen) {
  const auto width = static_cast<std::size_t>(screen.columns);
  return Row{std::string(width, ' '), std::string(width, '7')};
}

// The row with text written into it from column x.
Row With(Row row, int x, std::string_view text) {
  row.text.replace(static_cast<std::size_t>(x), text.size(), text);
  row.colours.replace(static_cast<std::size_t>(x), text.size(), std::string(text.size(), '7'));
  return row;
}

std::vector<Row> ReadRows(const Screen& screen) {
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(screen.columns * screen.rows));
  SMALL_RECT region{0, 0, static_cast<SHORT>(screen.columns - 1), static_cast<SHORT>(screen.rows - 1)};
  EXPECT_TRUE(ReadConsoleOutputA(screen.handle, cells.data(),
                                 COORD{static_cast<SHORT>(screen.columns), static_cast<SHORT>(screen.rows)},
                                 COORD{0, 0}, &region))
      << "ReadConsoleOutputA failed";
  std::vector<Row> rows;
  for (int y = 0; y < screen.rows; ++y) {
    Row row;
    for (int x = 0; x < screen.columns; ++x) {
      const CHAR_INFO& cell = cells[static_cast<std::size_t>(y * screen.columns + x)];
      row.text += cell.Char.AsciiChar;
      row.colours += cell.Attributes == kProgramColours ? '7' : cell.Attributes == kConsoleColours ? 'c' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// The cursor as (column, row).
std::pair<int, int> CursorOf(const Screen& screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen.handle, &info);
  return {info.dwCursorPosition.X, info.dwCursorPosition.Y};
}

void ExpectScreen(const Screen& screen, const std::vector<Row>& expected, std::pair<int, int> cursor) {
  const std::vector<Row> actual = ReadRows(screen);
  for (std::size_t y = 0; y < expected.size() && y < actual.size(); ++y) {
    EXPECT_EQ(actual[y], expected[y]) << "row " << y;
  }
  EXPECT_EQ(CursorOf(screen), cursor) << "cursor (column, row)";
}

// The screen after the report was printed from row 0, column 0.
std::vector<Row> ReportOnTop(const Screen& screen, const std::vector<std::string>& lines = ReportOfFF()) {
  std::vector<Row> rows;
  for (int y = 0; y < screen.rows; ++y) {
    Row row = ConsoleRow(screen, y);
    if (static_cast<std::size_t>(y) < lines.size()) row = With(row, 0, lines[static_cast<std::size_t>(y)]);
    rows.push_back(row);
  }
  return rows;
}

// A 20 by 16 screen after the report was printed from its last row: the
// banner's first line, with what is left of the screen above it, and then
// the rest of the report, the same whichever column the first line began
// at. The copyright line needs four rows, the binary line two; each
// further row scrolls the buffer once, and the console's own top rows go.
std::vector<Row> SmallScreenAfterTheReport(const Screen& screen, std::vector<Row> rows) {
  const Row blank = BlankRow(screen);
  for (const char* text : {"Copyright (c) 2026 T", "he Vorka developers ", "- free to use and sh", "are",
                           "Binary       : 11111", "111", "Octal        : 377", "Decimal      : 255",
                           "Hexadecimal  : FF", "Input Lenght : 2"}) {
    rows.push_back(With(blank, 0, text));
  }
  rows.push_back(blank);
  return rows;
}

// From the start of the last row: the banner's first line fills two rows
// exactly.
std::vector<Row> ReportFromTheLastRowOfASmallScreen(const Screen& screen) {
  const Row blank = BlankRow(screen);
  std::vector<Row> rows = {
      ConsoleRow(screen, 13),  // 13 scrolls leave two of the console's rows
      ConsoleRow(screen, 14),
      With(blank, 0, "VORKA - The Base Con"),
      With(blank, 0, "verter - Version 1.0"),
      blank,  // the line filled its last row exactly
  };
  return SmallScreenAfterTheReport(screen, std::move(rows));
}

// Two columns before the end of the last row: they take "VO", then the
// buffer scrolls and the line goes on at the start of the fresh last row.
std::vector<Row> ReportFromNearTheEndOfASmallScreen(const Screen& screen) {
  const Row blank = BlankRow(screen);
  std::vector<Row> rows = {
      ConsoleRow(screen, 13),
      ConsoleRow(screen, 14),
      With(ConsoleRow(screen, 15), 18, "VO"),
      With(blank, 0, "RKA - The Base Conve"),
      With(blank, 0, "rter - Version 1.0"),
  };
  return SmallScreenAfterTheReport(screen, std::move(rows));
}

DWORD ModeOf(HANDLE console) {
  DWORD mode = 0xDEADBEEF;
  GetConsoleMode(console, &mode);
  return mode;
}

// ---- Files ----

// A temporary file, open for the program to inherit, removed with the case.
struct TempFile {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  TempFile() {
    char directory[MAX_PATH];
    char name[MAX_PATH];
    GetTempPathA(MAX_PATH, directory);
    GetTempFileNameA(directory, "vrk", 0, name);
    path = name;
    handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, Inheritable(),
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "setup: cannot create " << path;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    CloseHandle(handle);
    DeleteFileA(path.c_str());
  }
  DWORD Size() const { return GetFileSize(handle, nullptr); }
};

// ---- Running the program ----

struct StandardHandles {
  HANDLE input;
  HANDLE output;
  HANDLE error;
};

StandardHandles ConsoleHandles(const Screen& screen) { return {g_console_input, screen.handle, screen.handle}; }

// Starts the program with exactly this command line. With no application
// name the system finds the program from the command line itself.
PROCESS_INFORMATION Start(const std::string& command_line, StandardHandles handles, DWORD flags = 0,
                          const char* application = g_program.c_str()) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = handles.input;
  startup.hStdOutput = handles.output;
  startup.hStdError = handles.error;
  PROCESS_INFORMATION process{};
  // Wine now and then fails a process creation with an internal error while
  // its own services are still starting; a second try succeeds.
  constexpr int kTries = 5;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    std::string writable = command_line;  // CreateProcessA may write into it
    if (CreateProcessA(application, writable.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                       &process)) {
      return process;
    }
    const DWORD error = GetLastError();
    if (attempt == kTries) {
      ADD_FAILURE() << "CreateProcess failed for " << Quoted(command_line) << ", error " << error;
    } else {
      Note("CreateProcess failed for " + Quoted(command_line) + " with error " + std::to_string(error) +
           "; tried again");
      Sleep(200);
    }
  }
  return process;
}

// Waits for the end (bounded) and returns the exit status.
DWORD Finish(const PROCESS_INFORMATION& process) {
  if (process.hProcess == nullptr) return 0xDEADBEEF;
  if (WaitForSingleObject(process.hProcess, g_run_timeout_ms) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the process did not end in time; terminated";
    TerminateProcess(process.hProcess, 0xDEADBEEF);
    WaitForSingleObject(process.hProcess, g_run_timeout_ms);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

DWORD RunToTheEnd(const std::string& command_line, StandardHandles handles) { return Finish(Start(command_line, handles)); }

// The exit status, in hexadecimal, for messages about all 32 bits.
#define EXPECT_STATUS(actual, expected, command_line) \
  EXPECT_EQ(Hex(actual), Hex(expected)) << "exit status of " << Quoted(command_line)

// ---- The cases ----

// A case of a table is named by the table.
struct NamedByTheTable {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& param_info) const {
    return param_info.param.name;
  }
};

// Every case leaves the console's input mode as it found it.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { input_mode_ = ModeOf(g_console_input); }
  void TearDown() override { SetConsoleMode(g_console_input, input_mode_); }

 private:
  DWORD input_mode_ = 0;
};

TEST_F(ConsoleTest, ReportIsWrittenAtTheCursorInItsOwnColours) {
  const Screen screen(80, 25, 0, 0);
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportOnTop(screen), {0, 7});
}

struct StatusCase {
  const char* name;
  const char* command_line;
  DWORD status;
  int lines;  // printed from row 0
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << Quoted(c.command_line); }

class ExitStatusTest : public ConsoleTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatusTest, CarriesAll32Bits) {
  const StatusCase& c = GetParam();
  const Screen screen(80, 25, 0, 0);
  EXPECT_STATUS(RunToTheEnd(c.command_line, ConsoleHandles(screen)), c.status, c.command_line);
  EXPECT_EQ(CursorOf(screen), std::make_pair(0, c.lines)) << "the cursor after the lines printed";
}

INSTANTIATE_TEST_SUITE_P(Values, ExitStatusTest,
                         testing::Values(StatusCase{"MinusFive", "VORKA.exe -5", 0xFFFFFFFB, 7},
                                         StatusCase{"Hex80000000", "VORKA.exe /h 80000000", 0x80000000, 7},
                                         StatusCase{"Hex7FFFFFFF", "VORKA.exe /h 7fffffff", 0x7FFFFFFF, 7},
                                         StatusCase{"Binary11111110", "VORKA.exe /b 11111110", 254, 7},
                                         StatusCase{"Help", "VORKA.exe /?", 0, 15},
                                         StatusCase{"NoArgument", "VORKA.exe", 0, 15},
                                         StatusCase{"SwitchWithoutValue", "VORKA.exe /b", 0, 0}),
                         NamedByTheTable());

TEST_F(ConsoleTest, DecimalQuotientKeepsAll64BitsAndANegativeValueAll32) {
  // "9007201402224641.0" is M = 90072014022246410 divided by 10 on the x87
  // unit: 2^53 + 2^31 + 1 exactly at the 64-bit significand, Value 80000001h.
  // At 53-bit precision (or in doubles) the quotient ties between
  // 2^53 + 2^31 and 2^53 + 2^31 + 2 and rounds to the even first: Value
  // 80000000h. The exit status carries all 32 bits of it. (MinGW-w64's
  // runtime itself starts a program at 64-bit precision, so this shows the
  // arithmetic, not the program's own load of the control word: that is
  // StartupTest.ExtendedPrecisionIsLoadedForTheMainRoutine.)
  const char* command_line = "VORKA.exe 9007201402224641.0";
  const Screen screen(80, 25, 0, 0);
  EXPECT_STATUS(RunToTheEnd(command_line, ConsoleHandles(screen)), 0x80000001, command_line);
  std::vector<std::string> lines = expected::Banner();
  for (std::string& line :
       expected::ReportLines("10000000000000000000000000000001", "20000000001", "-2147483647", "80000001", " 18")) {
    lines.push_back(line);
  }
  ExpectScreen(screen, ReportOnTop(screen, lines), {0, 7});
}

struct ScrollCase {
  const char* name;
  int cursor_x;  // on the last row of a 20 by 16 screen
  std::vector<Row> (*expected)(const Screen&);
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class ScrollTest : public ConsoleTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, WrapsAndScrollsAtTheBottomOfTheBuffer) {
  const Screen screen(20, 16, GetParam().cursor_x, 15);
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, GetParam().expected(screen), {0, 15});
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ScrollTest,
    testing::Values(ScrollCase{"AtTheStartOfTheLastRow", 0, ReportFromTheLastRowOfASmallScreen},
                    ScrollCase{"TwoColumnsBeforeTheEnd", 18, ReportFromNearTheEndOfASmallScreen}),
    NamedByTheTable());

TEST_F(ConsoleTest, SmallConsoleScrollsLateAndKeepsTheModes) {
  // The scroll for the row after the banner's first line, which fills two
  // rows exactly, waits until the next line is printed, so the blank row
  // below it is the one that line brings. Modes before the run: output 1,
  // input 1F7h; after: 3 and 0.
  const Screen screen(20, 16, 0, 15);
  SetConsoleMode(screen.handle, 0x1);
  SetConsoleMode(g_console_input, 0x1F7);
  EXPECT_TRUE(ModeOf(screen.handle) == 0x1 && ModeOf(g_console_input) == 0x1F7) << "setup: the modes could not be set";
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportFromTheLastRowOfASmallScreen(screen), {0, 15});
  EXPECT_EQ(Hex(ModeOf(screen.handle)), Hex(3)) << "output mode after";
  EXPECT_EQ(Hex(ModeOf(g_console_input)), Hex(0)) << "input mode after";
}

struct ModesCase {
  DWORD output_before;
  DWORD input_before;
};

void PrintTo(const ModesCase& c, std::ostream* out) {
  *out << "modes before (" << Hex(c.output_before) << ", " << Hex(c.input_before) << ")";
}

class ConsoleModesTest : public ConsoleTest, public testing::WithParamInterface<ModesCase> {};

TEST_P(ConsoleModesTest, AreLeftBehind) {
  const ModesCase& c = GetParam();
  const Screen screen(80, 25, 0, 0);
  SetConsoleMode(screen.handle, c.output_before);
  SetConsoleMode(g_console_input, c.input_before);
  ASSERT_EQ(Hex(ModeOf(screen.handle)), Hex(c.output_before)) << "setup: output mode";
  ASSERT_EQ(Hex(ModeOf(g_console_input)), Hex(c.input_before)) << "setup: input mode";
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
  EXPECT_EQ(Hex(ModeOf(screen.handle)), Hex(3)) << "output mode after";
  EXPECT_EQ(Hex(ModeOf(g_console_input)), Hex(0)) << "input mode after";
}

INSTANTIATE_TEST_SUITE_P(Before, ConsoleModesTest,
                         testing::Values(ModesCase{0x0, 0x7}, ModesCase{0x1, 0x1F7}, ModesCase{0x3, 0x0}),
                         [](const testing::TestParamInfo<ModesCase>& param_info) {
                           return "Output" + Hex(param_info.param.output_before).substr(5) + "Input" +
                                  Hex(param_info.param.input_before).substr(5);
                         });

TEST_F(ConsoleTest, StandardOutputToAFileShowsTheLinesOnStandardError) {
  const Screen screen(80, 25, 0, 0);
  const TempFile output;
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", {g_console_input, output.handle, screen.handle}), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportOnTop(screen), {0, 7});
  EXPECT_EQ(output.Size(), 0u) << "bytes in the standard output file";
  EXPECT_EQ(Hex(ModeOf(screen.handle)), Hex(3)) << "output mode on standard error";
}

TEST_F(ConsoleTest, BothOutputsToFilesShowNothingAnywhere) {
  // The screen buffer that is shown is where stray output would land.
  const Screen screen(80, 25, 0, 0);
  const HANDLE shown = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  SetConsoleActiveScreenBuffer(screen.handle);
  const TempFile output;
  const TempFile error;
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", {g_console_input, output.handle, error.handle}), 255, "VORKA.exe /h ff");
  std::vector<Row> untouched;
  for (int y = 0; y < screen.rows; ++y) untouched.push_back(ConsoleRow(screen, y));
  ExpectScreen(screen, untouched, {0, 0});
  EXPECT_EQ(output.Size(), 0u) << "bytes in the standard output file";
  EXPECT_EQ(error.Size(), 0u) << "bytes in the standard error file";
  SetConsoleActiveScreenBuffer(shown);
  CloseHandle(shown);
}

TEST_F(ConsoleTest, StandardInputFromAFileChangesNothing) {
  const Screen screen(80, 25, 0, 0);
  SetConsoleMode(g_console_input, 0x7);
  const TempFile input;
  EXPECT_STATUS(RunToTheEnd("VORKA.exe /h ff", {input.handle, screen.handle, screen.handle}), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportOnTop(screen), {0, 7});
  EXPECT_EQ(Hex(ModeOf(g_console_input)), Hex(0x7)) << "console input mode";
}

// A copy of the program in a folder with blanks, for the system to find
// from a quoted name; the other command lines name the program file apart.
// The folder is this process's own: cases may run side by side.
constexpr char kCopyMark[] = "<copy>";

struct ProgramNameCase {
  const char* name;
  const char* command_line;  // kCopyMark: the copy's full path, quoted
  DWORD status;
  const char* length_line;  // the value text's length, as reported
};

void PrintTo(const ProgramNameCase& c, std::ostream* out) { *out << Quoted(c.command_line); }

class ProgramNameTest : public ConsoleTest, public testing::WithParamInterface<ProgramNameCase> {};

TEST_P(ProgramNameTest, IsCutFromTheCommandLine) {
  const ProgramNameCase& c = GetParam();
  std::string command_line = c.command_line;
  const char* application = g_program.c_str();
  std::string directory;
  std::string copy;
  if (const std::size_t mark = command_line.find(kCopyMark); mark != std::string::npos) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    directory = std::string(temp) + "vorka driver dir " + std::to_string(GetCurrentProcessId());
    copy = directory + "\\VORKA copy.exe";
    CreateDirectoryA(directory.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(g_program.c_str(), copy.c_str(), FALSE)) << "setup: cannot copy the program to " << copy;
    command_line.replace(mark, std::string_view(kCopyMark).size(), "\"" + copy + "\"");
    application = nullptr;
  }
  const Screen screen(80, 25, 0, 0);
  EXPECT_STATUS(Finish(Start(command_line, ConsoleHandles(screen), 0, application)), c.status, command_line);
  const std::vector<Row> rows = ReadRows(screen);
  EXPECT_EQ(rows[6], With(ConsoleRow(screen, 6), 0, c.length_line)) << "row 6 after " << Quoted(command_line);
  if (!copy.empty()) {
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(directory.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramNameTest,
    testing::Values(ProgramNameCase{"QuotedPathWithBlanks", "<copy> /h ff", 255, "Input Lenght : 2"},
                    ProgramNameCase{"QuotedNameBeforeTheTail", "\"VORKA.exe\"/h ff", 255, "Input Lenght : 2"},
                    // Begins with a blank: no name.
                    ProgramNameCase{"LeadingBlank", " /h ff", 255, "Input Lenght : 2"},
                    ProgramNameCase{"SeveralBlanks", "   /h   ff", 255, "Input Lenght : 2"},
                    // A tab ends the name and starts the tail: "\t/h" is no
                    // switch but the value text, which is no number.
                    ProgramNameCase{"TabEndsTheName", "VORKA.exe\t/h ff", 0, "Input Lenght : 3"}),
    NamedByTheTable());

// ---- A console control event while the program runs ----
//
// The program runs for a few milliseconds, so the driver catches it: it
// waits for the first cell the program writes (by then the control handler is
// installed), suspends its main thread, raises the event, waits, and lets it
// go on. A program that did not answer the event would be ended while
// suspended; this one must reach its normal end. A control process without a
// handler, caught the same way, shows that the event arrives at all.

// Exit status of the control process when no event ends it.
constexpr DWORD kHoldStatus = 77;
// How long a control process holds at most; the one with a handler ends
// sooner, when the driver marks the cell behind its own.
constexpr ULONGLONG kHoldMs = 5000;
constexpr char kReleaseMark = 'R';

// The control process: writes one cell, then waits, with no handler of its own.
int Hold() {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = 'H';
  cell.Attributes = kProgramColours;
  SMALL_RECT region{0, 0, 0, 0};
  WriteConsoleOutputA(GetStdHandle(STD_OUTPUT_HANDLE), &cell, COORD{1, 1}, COORD{0, 0}, &region);
  Sleep(static_cast<DWORD>(kHoldMs));
  return static_cast<int>(kHoldStatus);
}

BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

// With a handler that answers TRUE, as the program's does, and busy with
// console calls as the program is while it prints: it must run on, until
// the driver releases it.
int HoldKept() {
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CHAR_INFO cell{};
  cell.Char.AsciiChar = 'K';
  cell.Attributes = kProgramColours;
  const ULONGLONG started = GetTickCount64();
  char mark = 0;
  while (mark != kReleaseMark && GetTickCount64() - started < kHoldMs) {
    SMALL_RECT region{0, 0, 0, 0};
    WriteConsoleOutputA(output, &cell, COORD{1, 1}, COORD{0, 0}, &region);
    DWORD read = 0;
    ReadConsoleOutputCharacterA(output, &mark, 1, COORD{1, 0}, &read);
  }
  return static_cast<int>(kHoldStatus);
}

struct ControlEvent {
  DWORD event;
  bool own_group;  // the child in a process group of its own, or in the driver's
  const char* name;
};

// Ctrl+Break to a process group of its own. Where the console cannot raise
// Ctrl+Break (Wine), Ctrl+C to the driver's group, which the driver itself
// answers; the program treats both alike.
constexpr ControlEvent kCtrlBreak{CTRL_BREAK_EVENT, true, "Ctrl+Break"};
constexpr ControlEvent kCtrlC{CTRL_C_EVENT, false, "Ctrl+C"};

// Starts the command and suspends it once it has written its first cell.
// False when it ended before it could be caught.
bool StartCaught(const std::string& command_line, const std::string& application, const ControlEvent& event,
                 const Screen& screen, PROCESS_INFORMATION* process) {
  *process = Start(command_line, ConsoleHandles(screen), event.own_group ? CREATE_NEW_PROCESS_GROUP : 0,
                   application.c_str());
  if (process->hProcess == nullptr) return false;
  char first = RowLetter(0);
  const ULONGLONG started = GetTickCount64();
  while (first == RowLetter(0) && WaitForSingleObject(process->hProcess, 0) == WAIT_TIMEOUT) {
    DWORD read = 0;
    ReadConsoleOutputCharacterA(screen.handle, &first, 1, COORD{0, 0}, &read);
    // A native program prints within milliseconds; an emulated one starts
    // for a minute, and the polling must not take a core from it.
    if (GetTickCount64() - started > 1000) Sleep(1);
  }
  SuspendThread(process->hThread);
  return WaitForSingleObject(process->hProcess, 0) == WAIT_TIMEOUT;
}

// Raises the event for the caught process, gives it time to act, and lets
// it go on. False when the event could not be raised: then there is
// nothing to wait for.
bool RaiseAndResume(const ControlEvent& event, const PROCESS_INFORMATION& process) {
  const bool raised = GenerateConsoleCtrlEvent(event.event, event.own_group ? process.dwProcessId : 0);
  if (raised) WaitForSingleObject(process.hProcess, g_event_wait_ms);
  ResumeThread(process.hThread);
  return raised;
}

// Runs a control process caught and raises the event for it. False when
// the event could not be raised at all; else its exit status.
bool RunControl(const std::string& program, const char* mode, const ControlEvent& event, DWORD* status) {
  const Screen screen(80, 25, 0, 0);
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(StartCaught(std::string("vorka_console_driver ") + mode, program, event, screen, &process))
      << "control process " << mode << " ended before the event";
  const bool raised = RaiseAndResume(event, process);
  // A control that got no event is of no use: it need not hold on.
  if (!raised) TerminateProcess(process.hProcess, 0);
  DWORD written = 0;
  FillConsoleOutputCharacterA(screen.handle, kReleaseMark, 1, COORD{1, 0}, &written);
  *status = Finish(process);
  return raised;
}

// The event ends a control process without a handler; false when it could
// not be raised.
bool ControlIsEnded(const std::string& program, const ControlEvent& event) {
  DWORD status = 0;
  if (!RunControl(program, "--hold", event, &status)) return false;
  EXPECT_NE(status, kHoldStatus) << event.name << " did not end the control process " << program;
  return true;
}

TEST_F(ConsoleTest, ControlEventDoesNotEndTheProgram) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The controls, this driver started again: one without a handler is
  // ended by the event, so the event is raised and delivered; one whose
  // handler answers TRUE, busy with console calls as the program is, runs
  // on, so a process can run through the event here at all.
  ControlEvent event = kCtrlBreak;
  if (!ControlIsEnded(self, event)) {
    Note("Ctrl+Break cannot be raised on this console: Ctrl+C instead");
    event = kCtrlC;
    EXPECT_TRUE(ControlIsEnded(self, event)) << event.name << ": GenerateConsoleCtrlEvent failed";
  }
  DWORD kept_status = 0;
  RunControl(self, "--hold-kept", event, &kept_status);
  EXPECT_EQ(kept_status, kHoldStatus) << event.name << " ended the control process that has a handler";

  // The program, caught while it prints.
  constexpr int kAttempts = 20;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Screen screen(80, 25, 0, 0);
    PROCESS_INFORMATION process{};
    if (!StartCaught("VORKA.exe /h ff", g_program, event, screen, &process)) {
      Finish(process);
      EXPECT_LT(attempt + 1, kAttempts) << "the program always ended before it could be caught";
      continue;
    }
    EXPECT_TRUE(RaiseAndResume(event, process)) << event.name << ": GenerateConsoleCtrlEvent failed";
    EXPECT_STATUS(Finish(process), 255, std::string("VORKA.exe /h ff after ") + event.name);
    ExpectScreen(screen, ReportOnTop(screen), {0, 7});
    break;
  }
}

// The console and the program, checked once before the cases.
class DriverEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_NE(GetFileAttributesA(g_program.c_str()), INVALID_FILE_ATTRIBUTES) << "no program at " << g_program;
    g_console_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  Inheritable(), OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(g_console_input, INVALID_HANDLE_VALUE)
        << "no console: run the driver in a console (under Wine: on a terminal)";
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--hold") return Hold();
  if (argc == 2 && std::string_view(argv[1]) == "--hold-kept") return HoldKept();

  // A handler, not the inherited "ignore Ctrl+C" flag: the children must
  // get the events.
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  testing::InitGoogleTest(&argc, argv);
  int arg = 1;
  for (; arg < argc && std::string_view(argv[arg]).starts_with("--"); ++arg) {
    if (std::string_view(argv[arg]) == "--emulated") {
      g_run_timeout_ms = 600000;
      g_event_wait_ms = 20000;
    } else {
      std::printf("unknown option %s\n", argv[arg]);
      return 1;
    }
  }
  if (arg < argc) {
    g_program = argv[arg];
  } else {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    g_program = self;
    g_program = g_program.substr(0, g_program.find_last_of("\\/") + 1) + "VORKA.exe";
  }
  testing::AddGlobalTestEnvironment(new DriverEnvironment);
  return RUN_ALL_TESTS();
}
