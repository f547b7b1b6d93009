// The pieces of the POSIX platform layer that need no terminal: the rebuilt
// command line, the cursor position report, the bytes that draw cells, and
// the loop that gets them written.
#ifndef VORKA_PLATFORM_POSIX_TERMINAL_H_
#define VORKA_PLATFORM_POSIX_TERMINAL_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "winapi.h"

// The Windows-style command line for argv: the program's own name, then
// each argument after one blank. An argument that is empty or holds a blank
// is put in double quotes; every other one is taken byte for byte. The name
// is quoted when it is empty or holds any byte up to 32 and loses any
// double quotes of its own, so that the command tail always starts behind it.
std::string BuildCommandLine(int argc, const char* const* argv);

// A terminal's answer to ESC [ 6 n, 1-based as the terminal sends it.
struct CursorReport {
  int row;
  int column;
};

// Finds `ESC [ row ; column R` in a stream of bytes fed one at a time;
// anything else before it (typed keys, other sequences) is passed over.
struct CursorReportParser {
  enum class State { kIdle, kAfterEscape, kRow, kColumn };
  State state = State::kIdle;
  int row = 0;
  int column = 0;
  int digits = 0;
};

// The report once its last byte has been fed; nothing before that.
std::optional<CursorReport> FeedCursorReport(CursorReportParser& parser, unsigned char byte);

// Reads fd one byte at a time (so nothing behind the report is consumed)
// until a report has arrived, the budget is spent, or fd ends or fails.
std::optional<CursorReport> ReadCursorReport(int fd, std::chrono::milliseconds budget);

// 0-based column and row.
void AppendCursorMove(std::string& out, int column, int row);
// Select graphic rendition for a console attribute: the low four bits are
// the foreground colour, the next four the background colour.
void AppendAttribute(std::string& out, WORD attribute);
// Back to the terminal's own attributes.
void AppendAttributeReset(std::string& out);
// Draws count cells from (column, row) on: the cursor is moved there, each
// cell's byte becomes its code page 437 glyph, and the attribute is set
// wherever it changes.
void AppendCellRow(std::string& out, int column, int row, const CHAR_INFO* cells, int count);

// Writes all bytes, going on after partial writes, EINTR and EAGAIN.
// False when the descriptor fails for good.
bool WriteAll(int fd, std::string_view bytes);

#endif  // VORKA_PLATFORM_POSIX_TERMINAL_H_
