// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Starts VORKA.exe with literal command lines and reads back, through the
// console API, what it left behind: the cells and their colours, the cursor,
// the exit status, the console modes. Every case gets a screen buffer of its
// own, filled with the console's own colours (white on blue) and one letter
// a row, so that each written, scrolled or untouched cell can be told apart.
//
//   vorka_console_driver [--cases NAME,...] [--emulated] [path of VORKA.exe]
//                                              (default: beside this program)
//
// --cases runs the named cases only (all by default). --emulated allows for
// a program whose start takes a minute (32-bit Windows code under qemu):
// longer waits. Prints one line per case and "N passed, N failed"; exits
// with 1 on failure.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winapi.h"

namespace {

constexpr WORD kConsoleColours = 0x1F;  // white on blue: never the program's
constexpr WORD kProgramColours = 0x07;  // light grey on black

// How long a run may take, and how long a caught process gets to act on a
// console event. Under emulation Wine's start-up of a 32-bit process alone
// takes about a minute.
DWORD g_run_timeout_ms = 20000;
DWORD g_event_wait_ms = 500;

const std::vector<std::string> kReport = {
    "VORKA - The Base Converter - Version 1.0",
    "Copyright (c) 2026 The Vorka developers - free to use and share",
    "Binary       : 11111111",
    "Octal        : 377",
    "Decimal      : 255",
    "Hexadecimal  : FF",
    "Input Lenght : 2",
};

std::string g_program;  // full path of VORKA.exe
HANDLE g_console_input = INVALID_HANDLE_VALUE;
std::vector<std::string> g_failures;  // of the case being run
std::vector<std::string> g_notes;     // what the case had to do differently

void Expect(bool holds, std::string what) {
  if (!holds) g_failures.push_back(std::move(what));
}

void Note(std::string what) { g_notes.push_back(std::move(what)); }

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

SECURITY_ATTRIBUTES* Inheritable() {
  static SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return &attributes;
}

// ---- Screen buffers ----

struct Screen {
  HANDLE handle = INVALID_HANDLE_VALUE;
  int columns = 0;
  int rows = 0;
};

char RowLetter(int y) { return static_cast<char>('a' + y % 26); }

// A fresh screen buffer of the given size, the cursor where the case wants it.
Screen NewScreen(int columns, int rows, int cursor_x, int cursor_y) {
  Screen screen{CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          Inheritable(), CONSOLE_TEXTMODE_BUFFER, nullptr),
                columns, rows};
  Expect(screen.handle != INVALID_HANDLE_VALUE, "setup: CreateConsoleScreenBuffer failed");
  // The window may not be larger than the buffer: shrink it first.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen.handle, &info);
  SMALL_RECT window{0, 0, static_cast<SHORT>(std::min<int>(columns, info.srWindow.Right + 1) - 1),
                    static_cast<SHORT>(std::min<int>(rows, info.srWindow.Bottom + 1) - 1)};
  SetConsoleWindowInfo(screen.handle, TRUE, &window);
  Expect(SetConsoleScreenBufferSize(screen.handle, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}),
         "setup: SetConsoleScreenBufferSize failed");
  for (int y = 0; y < rows; ++y) {
    DWORD done = 0;
    const COORD start{0, static_cast<SHORT>(y)};
    FillConsoleOutputCharacterA(screen.handle, RowLetter(y), static_cast<DWORD>(columns), start, &done);
    FillConsoleOutputAttribute(screen.handle, kConsoleColours, static_cast<DWORD>(columns), start, &done);
  }
  SetConsoleCursorPosition(screen.handle, COORD{static_cast<SHORT>(cursor_x), static_cast<SHORT>(cursor_y)});
  return screen;
}

// A row as text and colours: '7' for the program's, 'c' for the console's.
struct Row {
  std::string text;
  std::string colours;
  bool operator==(const Row&) const = default;
};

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
  Expect(ReadConsoleOutputA(screen.handle, cells.data(),
                            COORD{static_cast<SHORT>(screen.columns), static_cast<SHORT>(screen.rows)}, COORD{0, 0},
                            &region),
         "ReadConsoleOutputA failed");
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

COORD CursorOf(const Screen& screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen.handle, &info);
  return info.dwCursorPosition;
}

void ExpectScreen(const Screen& screen, const std::vector<Row>& expected, COORD cursor) {
  const std::vector<Row> actual = ReadRows(screen);
  for (std::size_t y = 0; y < expected.size() && y < actual.size(); ++y) {
    Expect(actual[y] == expected[y], "row " + std::to_string(y) + ": expected " + Quoted(expected[y].text) + " " +
                                         expected[y].colours + ", got " + Quoted(actual[y].text) + " " +
                                         actual[y].colours);
  }
  const COORD at = CursorOf(screen);
  Expect(at.X == cursor.X && at.Y == cursor.Y, "cursor: expected (" + std::to_string(cursor.X) + ", " +
                                                   std::to_string(cursor.Y) + "), got (" + std::to_string(at.X) +
                                                   ", " + std::to_string(at.Y) + ")");
}

// The screen after the report was printed from row 0, column 0.
std::vector<Row> ReportOnTop(const Screen& screen) {
  std::vector<Row> rows;
  for (int y = 0; y < screen.rows; ++y) {
    Row row = ConsoleRow(screen, y);
    if (static_cast<std::size_t>(y) < kReport.size()) row = With(row, 0, kReport[static_cast<std::size_t>(y)]);
    rows.push_back(row);
  }
  return rows;
}

DWORD ModeOf(HANDLE console) {
  DWORD mode = 0xDEADBEEF;
  GetConsoleMode(console, &mode);
  return mode;
}

// ---- Files ----

struct TempFile {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

TempFile NewTempFile() {
  char directory[MAX_PATH];
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  GetTempFileNameA(directory, "vrk", 0, path);
  TempFile file{path, CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  Inheritable(), CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  Expect(file.handle != INVALID_HANDLE_VALUE, "setup: cannot create " + file.path);
  return file;
}

DWORD SizeOf(const TempFile& file) { return GetFileSize(file.handle, nullptr); }

void Remove(TempFile& file) {
  CloseHandle(file.handle);
  DeleteFileA(file.path.c_str());
}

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
      Expect(false, "CreateProcess failed for " + Quoted(command_line) + ", error " + std::to_string(error));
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
    Expect(false, "the process did not end in time; terminated");
    TerminateProcess(process.hProcess, 0xDEADBEEF);
    WaitForSingleObject(process.hProcess, g_run_timeout_ms);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

DWORD Run(const std::string& command_line, StandardHandles handles) { return Finish(Start(command_line, handles)); }

void ExpectStatus(DWORD actual, DWORD expected, std::string_view command_line) {
  Expect(actual == expected,
         "exit status of " + Quoted(command_line) + ": expected " + Hex(expected) + ", got " + Hex(actual));
}

// ---- The cases ----

void ReportIsWrittenAtTheCursorInItsOwnColours() {
  const Screen screen = NewScreen(80, 25, 0, 0);
  ExpectStatus(Run("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportOnTop(screen), COORD{0, 7});
  CloseHandle(screen.handle);
}

void ExitStatusCarriesAll32Bits() {
  struct Case {
    const char* command_line;
    DWORD status;
    int lines;  // printed from row 0
  };
  const Case cases[] = {
      {"VORKA.exe -5", 0xFFFFFFFB, 7},
      {"VORKA.exe /h 80000000", 0x80000000, 7},
      {"VORKA.exe /h 7fffffff", 0x7FFFFFFF, 7},
      {"VORKA.exe /b 11111110", 254, 7},
      {"VORKA.exe /?", 0, 15},
      {"VORKA.exe", 0, 15},
      {"VORKA.exe /b", 0, 0},
  };
  for (const Case& c : cases) {
    const Screen screen = NewScreen(80, 25, 0, 0);
    ExpectStatus(Run(c.command_line, ConsoleHandles(screen)), c.status, c.command_line);
    const COORD cursor = CursorOf(screen);
    Expect(cursor.X == 0 && cursor.Y == c.lines, std::string(c.command_line) + ": expected " +
                                                     std::to_string(c.lines) + " lines, the cursor is on row " +
                                                     std::to_string(cursor.Y));
    CloseHandle(screen.handle);
  }
}

void WrapsAndScrollsAtTheBottom() {
  // 20 columns, 16 rows: the banner's first line fills two rows exactly, the
  // second needs four, the binary line two. Starting on the last row, each
  // further row scrolls the buffer once; the console's own top rows go.
  const Screen from_start = NewScreen(20, 16, 0, 15);
  ExpectStatus(Run("VORKA.exe /h ff", ConsoleHandles(from_start)), 255, "VORKA.exe /h ff");
  const Row blank = BlankRow(from_start);
  ExpectScreen(from_start,
               {
                   ConsoleRow(from_start, 13),  // 13 scrolls leave two of the console's rows
                   ConsoleRow(from_start, 14),
                   With(blank, 0, "VORKA - The Base Con"),
                   With(blank, 0, "verter - Version 1.0"),
                   blank,  // the line filled its last row exactly
                   With(blank, 0, "Copyright (c) 2026 T"),
                   With(blank, 0, "he Vorka developers "),
                   With(blank, 0, "- free to use and sh"),
                   With(blank, 0, "are"),
                   With(blank, 0, "Binary       : 11111"),
                   With(blank, 0, "111"),
                   With(blank, 0, "Octal        : 377"),
                   With(blank, 0, "Decimal      : 255"),
                   With(blank, 0, "Hexadecimal  : FF"),
                   With(blank, 0, "Input Lenght : 2"),
                   blank,
               },
               COORD{0, 15});
  CloseHandle(from_start.handle);

  // Two columns before the end of the last row: they take "VO", then the
  // buffer scrolls and the line goes on at the start of the fresh last row.
  const Screen near_end = NewScreen(20, 16, 18, 15);
  ExpectStatus(Run("VORKA.exe /h ff", ConsoleHandles(near_end)), 255, "VORKA.exe /h ff");
  ExpectScreen(near_end,
               {
                   ConsoleRow(near_end, 13),
                   ConsoleRow(near_end, 14),
                   With(ConsoleRow(near_end, 15), 18, "VO"),
                   With(blank, 0, "RKA - The Base Conve"),
                   With(blank, 0, "rter - Version 1.0"),
                   With(blank, 0, "Copyright (c) 2026 T"),
                   With(blank, 0, "he Vorka developers "),
                   With(blank, 0, "- free to use and sh"),
                   With(blank, 0, "are"),
                   With(blank, 0, "Binary       : 11111"),
                   With(blank, 0, "111"),
                   With(blank, 0, "Octal        : 377"),
                   With(blank, 0, "Decimal      : 255"),
                   With(blank, 0, "Hexadecimal  : FF"),
                   With(blank, 0, "Input Lenght : 2"),
                   blank,
               },
               COORD{0, 15});
  CloseHandle(near_end.handle);
}

void ConsoleModesAreLeftBehind() {
  struct Case {
    DWORD output_before;
    DWORD input_before;
  };
  const Case cases[] = {{0x0, 0x7}, {0x1, 0x1F7}, {0x3, 0x0}};
  for (const Case& c : cases) {
    const Screen screen = NewScreen(80, 25, 0, 0);
    SetConsoleMode(screen.handle, c.output_before);
    SetConsoleMode(g_console_input, c.input_before);
    const std::string setup = "modes before (" + Hex(c.output_before) + ", " + Hex(c.input_before) + ")";
    Expect(ModeOf(screen.handle) == c.output_before && ModeOf(g_console_input) == c.input_before,
           setup + ": could not be set");
    ExpectStatus(Run("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
    Expect(ModeOf(screen.handle) == 3, setup + ": output mode after is " + Hex(ModeOf(screen.handle)));
    Expect(ModeOf(g_console_input) == 0, setup + ": input mode after is " + Hex(ModeOf(g_console_input)));
    CloseHandle(screen.handle);
  }
}

void StandardOutputToAFileShowsTheLinesOnStandardError() {
  const Screen screen = NewScreen(80, 25, 0, 0);
  TempFile output = NewTempFile();
  ExpectStatus(Run("VORKA.exe /h ff", {g_console_input, output.handle, screen.handle}), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportOnTop(screen), COORD{0, 7});
  Expect(SizeOf(output) == 0, "standard output file holds " + std::to_string(SizeOf(output)) + " bytes");
  Expect(ModeOf(screen.handle) == 3, "output mode on standard error is " + Hex(ModeOf(screen.handle)));
  Remove(output);
  CloseHandle(screen.handle);
}

void BothOutputsToFilesShowNothingAnywhere() {
  // The screen buffer that is shown is where stray output would land.
  const Screen screen = NewScreen(80, 25, 0, 0);
  const HANDLE shown = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  SetConsoleActiveScreenBuffer(screen.handle);
  TempFile output = NewTempFile();
  TempFile error = NewTempFile();
  ExpectStatus(Run("VORKA.exe /h ff", {g_console_input, output.handle, error.handle}), 255, "VORKA.exe /h ff");
  std::vector<Row> untouched;
  for (int y = 0; y < screen.rows; ++y) untouched.push_back(ConsoleRow(screen, y));
  ExpectScreen(screen, untouched, COORD{0, 0});
  Expect(SizeOf(output) == 0 && SizeOf(error) == 0, "the files hold " + std::to_string(SizeOf(output)) + " and " +
                                                        std::to_string(SizeOf(error)) + " bytes");
  SetConsoleActiveScreenBuffer(shown);
  CloseHandle(shown);
  Remove(output);
  Remove(error);
  CloseHandle(screen.handle);
}

void StandardInputFromAFileChangesNothing() {
  const Screen screen = NewScreen(80, 25, 0, 0);
  SetConsoleMode(g_console_input, 0x7);
  TempFile input = NewTempFile();
  ExpectStatus(Run("VORKA.exe /h ff", {input.handle, screen.handle, screen.handle}), 255, "VORKA.exe /h ff");
  ExpectScreen(screen, ReportOnTop(screen), COORD{0, 7});
  Expect(ModeOf(g_console_input) == 0x7, "console input mode changed to " + Hex(ModeOf(g_console_input)));
  Remove(input);
  CloseHandle(screen.handle);
}

void ProgramNameIsCutFromTheCommandLine() {
  // A copy of the program in a directory with blanks, for the system to find
  // from a quoted name; the other command lines name the program file apart.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string directory = std::string(temp) + "vorka driver dir";
  const std::string copy = directory + "\\VORKA copy.exe";
  CreateDirectoryA(directory.c_str(), nullptr);
  Expect(CopyFileA(g_program.c_str(), copy.c_str(), FALSE), "setup: cannot copy the program to " + copy);

  struct Case {
    std::string command_line;
    bool found_by_the_system;
    DWORD status;
    const char* length_line;  // the value text's length, as reported
  };
  const Case cases[] = {
      {"\"" + copy + "\" /h ff", true, 255, "Input Lenght : 2"},
      {"\"VORKA.exe\"/h ff", false, 255, "Input Lenght : 2"},
      {" /h ff", false, 255, "Input Lenght : 2"},     // begins with a blank: no name
      {"   /h   ff", false, 255, "Input Lenght : 2"},  // several blanks
      // A tab ends the name and starts the tail: "\t/h" is no switch but
      // the value text, which is no number.
      {"VORKA.exe\t/h ff", false, 0, "Input Lenght : 3"},
  };
  for (const Case& c : cases) {
    const Screen screen = NewScreen(80, 25, 0, 0);
    const PROCESS_INFORMATION process =
        Start(c.command_line, ConsoleHandles(screen), 0, c.found_by_the_system ? nullptr : g_program.c_str());
    ExpectStatus(Finish(process), c.status, c.command_line);
    const std::vector<Row> rows = ReadRows(screen);
    Expect(rows[6] == With(ConsoleRow(screen, 6), 0, c.length_line),
           Quoted(c.command_line) + ": row 6 is " + Quoted(rows[6].text));
    CloseHandle(screen.handle);
  }
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(directory.c_str());
}

void DecimalQuotientKeepsAll64BitsAndANegativeValueAll32() {
  // "9007201402224641.0" is M = 90072014022246410 divided by 10 on the x87
  // unit: 2^53 + 2^31 + 1 exactly at the 64-bit significand, Value 80000001h.
  // At 53-bit precision (or in doubles) the quotient ties between
  // 2^53 + 2^31 and 2^53 + 2^31 + 2 and rounds to the even first: Value
  // 80000000h. The exit status carries all 32 bits of it. (MinGW-w64's
  // runtime itself starts a program at 64-bit precision, so this shows the
  // arithmetic, not the program's own load of the control word: that is
  // StartupTest.ExtendedPrecisionIsLoadedForTheMainRoutine.)
  const char* command_line = "VORKA.exe 9007201402224641.0";
  const Screen screen = NewScreen(80, 25, 0, 0);
  ExpectStatus(Run(command_line, ConsoleHandles(screen)), 0x80000001, command_line);
  const std::vector<std::string> report = {
      "Binary       : 10000000000000000000000000000001",
      "Octal        : 20000000001",
      "Decimal      :-2147483647",
      "Hexadecimal  : 80000001",
      "Input Lenght : 18",
  };
  std::vector<Row> expected = ReportOnTop(screen);
  for (std::size_t i = 0; i < report.size(); ++i) {
    expected[i + 2] = With(ConsoleRow(screen, static_cast<int>(i + 2)), 0, report[i]);
  }
  ExpectScreen(screen, expected, COORD{0, 7});
  CloseHandle(screen.handle);
}

void SmallConsoleScrollsLateAndKeepsTheModes() {
  // 20 columns, 16 rows, the cursor on the last row. The banner's first line
  // fills two rows exactly: the scroll for the row after it waits until the
  // next line is printed, so the blank row below it is the one that line
  // brings. Modes before the run: output 1, input 1F7h; after: 3 and 0.
  const Screen screen = NewScreen(20, 16, 0, 15);
  SetConsoleMode(screen.handle, 0x1);
  SetConsoleMode(g_console_input, 0x1F7);
  Expect(ModeOf(screen.handle) == 0x1 && ModeOf(g_console_input) == 0x1F7, "setup: the modes could not be set");
  ExpectStatus(Run("VORKA.exe /h ff", ConsoleHandles(screen)), 255, "VORKA.exe /h ff");
  const Row blank = BlankRow(screen);
  ExpectScreen(screen,
               {
                   ConsoleRow(screen, 13),  // 13 scrolls leave two of the console's rows
                   ConsoleRow(screen, 14),
                   With(blank, 0, "VORKA - The Base Con"),
                   With(blank, 0, "verter - Version 1.0"),
                   blank,  // the line filled its last row exactly
                   With(blank, 0, "Copyright (c) 2026 T"),
                   With(blank, 0, "he Vorka developers "),
                   With(blank, 0, "- free to use and sh"),
                   With(blank, 0, "are"),
                   With(blank, 0, "Binary       : 11111"),
                   With(blank, 0, "111"),
                   With(blank, 0, "Octal        : 377"),
                   With(blank, 0, "Decimal      : 255"),
                   With(blank, 0, "Hexadecimal  : FF"),
                   With(blank, 0, "Input Lenght : 2"),
                   blank,
               },
               COORD{0, 15});
  Expect(ModeOf(screen.handle) == 3, "output mode after is " + Hex(ModeOf(screen.handle)));
  Expect(ModeOf(g_console_input) == 0, "input mode after is " + Hex(ModeOf(g_console_input)));
  CloseHandle(screen.handle);
}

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

// The control process: writes one cell, then waits, with no handler of its own.
int Hold() {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = 'H';
  cell.Attributes = kProgramColours;
  SMALL_RECT region{0, 0, 0, 0};
  WriteConsoleOutputA(GetStdHandle(STD_OUTPUT_HANDLE), &cell, COORD{1, 1}, COORD{0, 0}, &region);
  Sleep(5000);
  return static_cast<int>(kHoldStatus);
}

BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

// With a handler that answers TRUE, as the program's does, and busy with
// console calls as the program is while it prints: it must run on.
int HoldKept() {
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  CHAR_INFO cell{};
  cell.Char.AsciiChar = 'K';
  cell.Attributes = kProgramColours;
  const ULONGLONG started = GetTickCount64();
  while (GetTickCount64() - started < 5000) {
    SMALL_RECT region{0, 0, 0, 0};
    WriteConsoleOutputA(GetStdHandle(STD_OUTPUT_HANDLE), &cell, COORD{1, 1}, COORD{0, 0}, &region);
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

// Raises the event for the caught process, gives it time to act, lets the
// process go on and returns its exit status.
DWORD RaiseAndRelease(const ControlEvent& event, const PROCESS_INFORMATION& process, bool* raised) {
  *raised = GenerateConsoleCtrlEvent(event.event, event.own_group ? process.dwProcessId : 0);
  WaitForSingleObject(process.hProcess, g_event_wait_ms);
  ResumeThread(process.hThread);
  return Finish(process);
}

// Runs a control process caught and raises the event for it. False when
// the event could not be raised at all; else its exit status.
bool RunControl(const std::string& program, const char* mode, const ControlEvent& event, DWORD* status) {
  const Screen screen = NewScreen(80, 25, 0, 0);
  PROCESS_INFORMATION process{};
  Expect(StartCaught(std::string("vorka_console_driver ") + mode, program, event, screen, &process),
         std::string("control process ") + mode + " ended before the event");
  bool raised = false;
  *status = RaiseAndRelease(event, process, &raised);
  CloseHandle(screen.handle);
  return raised;
}

// The event ends a control process without a handler; false when it could
// not be raised.
bool ControlIsEnded(const std::string& program, const ControlEvent& event) {
  DWORD status = 0;
  if (!RunControl(program, "--hold", event, &status)) return false;
  Expect(status != kHoldStatus, std::string(event.name) + " did not end the control process " + program);
  return true;
}

void ControlEventDoesNotEndTheProgram() {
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
    Expect(ControlIsEnded(self, event), std::string(event.name) + ": GenerateConsoleCtrlEvent failed");
  }
  DWORD kept_status = 0;
  RunControl(self, "--hold-kept", event, &kept_status);
  Expect(kept_status == kHoldStatus,
         std::string(event.name) + " ended the control process that has a handler, status " + Hex(kept_status));

  // The program, caught while it prints.
  constexpr int kAttempts = 20;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Screen screen = NewScreen(80, 25, 0, 0);
    PROCESS_INFORMATION process{};
    if (!StartCaught("VORKA.exe /h ff", g_program, event, screen, &process)) {
      Finish(process);
      CloseHandle(screen.handle);
      Expect(attempt + 1 < kAttempts, "the program always ended before it could be caught");
      continue;
    }
    bool raised = false;
    ExpectStatus(RaiseAndRelease(event, process, &raised), 255, std::string("VORKA.exe /h ff after ") + event.name);
    Expect(raised, std::string(event.name) + ": GenerateConsoleCtrlEvent failed");
    ExpectScreen(screen, ReportOnTop(screen), COORD{0, 7});
    CloseHandle(screen.handle);
    break;
  }
}

struct NamedCase {
  const char* id;  // for --cases
  const char* name;
  void (*run)();
};

// The list given to --cases holds the id, between commas.
bool Selected(const std::string& list, std::string_view id) {
  return list.empty() || ("," + list + ",").find("," + std::string(id) + ",") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--hold") return Hold();
  if (argc == 2 && std::string_view(argv[1]) == "--hold-kept") return HoldKept();

  // A handler, not the inherited "ignore Ctrl+C" flag: the children must
  // get the events.
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  std::string selected;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  int arg = 1;
  for (; arg < argc && std::string_view(argv[arg]).starts_with("--"); ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--emulated") {
      g_run_timeout_ms = 300000;
      g_event_wait_ms = 10000;
    } else if (option == "--cases" && arg + 1 < argc) {
      selected = argv[++arg];
    } else {
      std::printf("unknown option %s\n", argv[arg]);
      return 1;
    }
  }
  if (arg < argc) {
    g_program = argv[arg];
  } else {
    g_program = self;
    g_program = g_program.substr(0, g_program.find_last_of("\\/") + 1) + "VORKA.exe";
  }
  if (GetFileAttributesA(g_program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::printf("no program at %s\n", g_program.c_str());
    return 1;
  }
  g_console_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                Inheritable(), OPEN_EXISTING, 0, nullptr);
  if (g_console_input == INVALID_HANDLE_VALUE) {
    std::printf("no console: run the driver in a console (under Wine: on a terminal)\n");
    return 1;
  }
  const DWORD input_mode = ModeOf(g_console_input);

  const NamedCase cases[] = {
      {"report", "report is written at the cursor in its own colours", ReportIsWrittenAtTheCursorInItsOwnColours},
      {"exit-status", "exit status carries all 32 bits", ExitStatusCarriesAll32Bits},
      {"precision", "a decimal quotient in 64-bit precision, its negative Value in the exit status",
       DecimalQuotientKeepsAll64BitsAndANegativeValueAll32},
      {"scroll", "wraps and scrolls at the bottom of the buffer", WrapsAndScrollsAtTheBottom},
      {"small-console", "a small console: the deferred scroll, the modes left behind",
       SmallConsoleScrollsLateAndKeepsTheModes},
      {"modes", "console modes are left behind", ConsoleModesAreLeftBehind},
      {"output-to-file", "standard output to a file: lines on standard error",
       StandardOutputToAFileShowsTheLinesOnStandardError},
      {"both-to-files", "both outputs to files: nothing anywhere", BothOutputsToFilesShowNothingAnywhere},
      {"input-from-file", "standard input from a file changes nothing", StandardInputFromAFileChangesNothing},
      {"program-name", "program name is cut from the command line", ProgramNameIsCutFromTheCommandLine},
      {"control-event", "a control event does not end the program", ControlEventDoesNotEndTheProgram},
  };
  int passed = 0;
  int failed = 0;
  for (const NamedCase& c : cases) {
    if (!Selected(selected, c.id)) continue;
    g_failures.clear();
    g_notes.clear();
    c.run();
    if (g_failures.empty()) {
      ++passed;
      std::printf("ok   %s\n", c.name);
    } else {
      ++failed;
      std::printf("FAIL %s\n", c.name);
      for (const std::string& failure : g_failures) std::printf("     %s\n", failure.c_str());
    }
    for (const std::string& note : g_notes) std::printf("     note: %s\n", note.c_str());
    std::fflush(stdout);
  }
  SetConsoleMode(g_console_input, input_mode);
  if (!selected.empty() && passed + failed != 1 + std::count(selected.begin(), selected.end(), ',')) {
    std::printf("FAIL --cases %s names a case that does not exist\n", selected.c_str());
    ++failed;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
