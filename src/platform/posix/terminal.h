// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The pieces of the POSIX platform layer that need no terminal: the rebuilt
// command line, the bytes that draw cells and move the cursor relative to
// where the terminal has it, and the loop that gets them written.
#ifndef VORKA_PLATFORM_POSIX_TERMINAL_H_
#define VORKA_PLATFORM_POSIX_TERMINAL_H_

#include <cstddef>
#include <string_view>

#include "winapi.h"

// The Windows-style command line for argv: the program's own name, then
// each argument after one blank. An argument that is empty or holds a blank
// is put in double quotes; every other one is taken byte for byte. The name
// is quoted when it is empty or holds any byte up to 32 and loses any
// double quotes of its own, so that the command tail always starts behind it.
// One block from malloc, zero-terminated, for the caller to free; nullptr
// when there is no memory for it.
char* BuildCommandLine(int argc, const char* const* argv);

// Bytes on their way to the terminal, gathered in a buffer of fixed size and
// written whenever it fills up and at Flush: drawing needs no memory, and a
// call that draws a line or less is one write.
class TerminalOutput {
 public:
  explicit TerminalOutput(int fd) : fd_(fd) {}
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  void Append(std::string_view bytes);
  void Append(char byte);
  // Writes what is held. False once a write has failed for good; the bytes
  // from then on are dropped.
  bool Flush();
  // The bytes appended and not written yet.
  std::string_view Held() const { return std::string_view(bytes_, size_); }

 private:
  // Room for a row of the widest terminals with a colour change at every
  // cell; more is written in parts.
  static constexpr std::size_t kCapacity = 4096;

  int fd_;
  bool failed_ = false;
  std::size_t size_ = 0;
  char bytes_[kCapacity];
};

// Where the terminal's own cursor stands, as far as the bytes sent so far
// tell. The terminal is never asked: the program starts on the row of the
// terminal's cursor, which is taken as column 0 of the last row of the
// screen, and every move from there is relative. Rows count upwards from
// that last row.
struct TerminalCursor {
  int x = 0;
  int rows_up = 0;
  // False once the column may differ from x: after a glyph in the last
  // column (the terminal defers its wrap, and terminals differ on what a
  // later move does with that) and after a line feed (the terminal's output
  // settings may turn it into a carriage return and a line feed). The next
  // move along the row then starts with a carriage return.
  bool column_known = true;
};

// Moves the terminal's cursor to column x, rows_up rows above the last row:
// up or down by the difference of rows, then a carriage return if the
// column is to be 0 or is not known, and forward to x. Nothing when it is
// already there.
void AppendMove(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up);
// Up or down to the row, keeping the column.
void AppendRowMove(TerminalOutput& out, TerminalCursor& cursor, int rows_up);
// Draws count cells at the cursor, which goes on behind them; the caller
// keeps them within a row of `columns`. Each cell's byte becomes its code
// page 437 glyph, and the attribute is set wherever it changes.
void AppendCells(TerminalOutput& out, TerminalCursor& cursor, const CHAR_INFO* cells, int count,
                 int columns);
// A line feed in the fill's colours, from the last row: the terminal moves
// the screen up one row, the top row going to its scrollback, and brings in
// a blank row in the current background colour. Above the last row of the
// terminal it only moves down a row; either way the cursor stays on the row
// that this layer calls the last.
void AppendLineFeed(TerminalOutput& out, TerminalCursor& cursor, WORD fill_attribute);
// Select graphic rendition for a console attribute: the low four bits are
// the foreground colour, the next four the background colour.
void AppendAttribute(TerminalOutput& out, WORD attribute);
// Back to the terminal's own attributes.
void AppendAttributeReset(TerminalOutput& out);

// Writes all bytes, going on after partial writes, EINTR and EAGAIN.
// False when the descriptor fails for good.
bool WriteAll(int fd, std::string_view bytes);

#endif  // VORKA_PLATFORM_POSIX_TERMINAL_H_
