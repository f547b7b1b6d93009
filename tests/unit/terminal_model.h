// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// A small model of a terminal, to read what the POSIX layer sends: glyphs
// with a deferred wrap after the last column, carriage return, line feed
// (scrolling at the bottom, the new row blank in the current background,
// the top row going to the scrollback), relative cursor moves and colours.
//
// A glyph behind a deferred wrap goes on at the start of the next row, as a
// line longer than its row is drawn. Everything else is noted
// as unexpected, and so is a move forward while a wrap is deferred, whose
// effect differs between terminals. A line feed keeps a deferred wrap, as
// some terminals do, so that only a carriage return can be relied on to end
// it.
//
// ShellBufferModel reads the same bytes as a shell in an editor's buffer
// does: text goes on at the end of the buffer, a line feed starts a new
// line, a carriage return that no line feed follows deletes the line it
// stands on with the colour changes on it, and cursor moves are dropped.
#ifndef VORKA_TESTS_TERMINAL_MODEL_H_
#define VORKA_TESTS_TERMINAL_MODEL_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TerminalModel {
  struct Colours {
    int foreground = 39;  // the terminal's own
    int background = 49;
    bool operator==(const Colours&) const = default;
  };
  struct Cell {
    std::string glyph = " ";
    Colours colours;
  };
  using Row = std::vector<Cell>;

  int columns;
  int rows;
  // Before the screen, whose blank rows the constructor makes in them.
  Colours colours;
  std::vector<Row> screen;
  std::vector<Row> scrollback;
  int x = 0;
  int y = 0;
  bool wrap_pending = false;
  std::vector<std::string> unexpected;

  TerminalModel(int columns_, int rows_)
      : columns(columns_), rows(rows_), screen(static_cast<std::size_t>(rows_), BlankRow()) {}

  Row BlankRow() const {
    return Row(static_cast<std::size_t>(columns), Cell{" ", colours});
  }

  Cell& At(int cx, int cy) {
    return screen[static_cast<std::size_t>(cy)][static_cast<std::size_t>(cx)];
  }

  void LineFeed() {
    if (y + 1 < rows) {
      ++y;
      return;
    }
    scrollback.push_back(screen.front());
    screen.erase(screen.begin());
    screen.push_back(BlankRow());
  }

  void Glyph(std::string glyph) {
    if (wrap_pending) {
      x = 0;
      LineFeed();
      wrap_pending = false;
    }
    At(x, y) = Cell{std::move(glyph), colours};
    if (x + 1 < columns) {
      ++x;
    } else {
      wrap_pending = true;
    }
  }

  // One select graphic rendition code: a reset, or a foreground or
  // background colour. False for any other code, which changes nothing.
  static bool ApplyRendition(Colours& colours, int p) {
    if (p == 0) {
      colours = Colours{};
    } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39) {
      colours.foreground = p;
    } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107) || p == 49) {
      colours.background = p;
    } else {
      return false;
    }
    return true;
  }

  void Select(const std::vector<int>& parameters) {
    for (const int p : parameters) {
      if (!ApplyRendition(colours, p)) {
        unexpected.push_back("SGR " + std::to_string(p));
      }
    }
  }

  void Control(const std::vector<int>& parameters, char final_byte, std::string_view text) {
    const int n = parameters.empty() || parameters[0] == 0 ? 1 : parameters[0];
    const bool single = parameters.size() <= 1;
    if (final_byte == 'm') {
      Select(parameters.empty() ? std::vector<int>{0} : parameters);
    } else if (final_byte == 'C' && single) {
      if (wrap_pending) unexpected.push_back("move forward behind a deferred wrap");
      x = std::min(x + n, columns - 1);
    } else if (final_byte == 'D' && single) {
      x = std::max(x - n, 0);
      wrap_pending = false;
    } else if (final_byte == 'A' && single) {
      y = std::max(y - n, 0);
    } else if (final_byte == 'B' && single) {
      y = std::min(y + n, rows - 1);
    } else {
      unexpected.push_back("sequence ESC" + std::string(text.substr(1)));
    }
  }

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == '\r') {
        x = 0;
        wrap_pending = false;
        ++i;
      } else if (byte == '\n') {
        LineFeed();
        ++i;
      } else if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        std::vector<int> parameters;
        bool in_number = false;
        bool plain = true;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
          const char c = bytes[end];
          if (c >= '0' && c <= '9') {
            if (!in_number) parameters.push_back(0);
            parameters.back() = parameters.back() * 10 + (c - '0');
            in_number = true;
          } else if (c == ';') {
            if (!in_number) parameters.push_back(0);
            in_number = false;
          } else {
            plain = false;  // private or intermediate bytes: a query or a mode
          }
          ++end;
        }
        if (end == bytes.size()) {
          unexpected.push_back("unfinished sequence");
          return;
        }
        const std::string_view text = bytes.substr(i, end + 1 - i);
        if (plain) {
          Control(parameters, bytes[end], text);
        } else {
          unexpected.push_back("sequence ESC" + std::string(text.substr(1)));
        }
        i = end + 1;
      } else if (byte < 0x20 || byte == 0x7F) {
        unexpected.push_back("control byte " + std::to_string(byte));
        ++i;
      } else {
        // One UTF-8 character is one cell.
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        length = std::min(length, bytes.size() - i);
        Glyph(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }
};

// The lines of a shell's buffer in an editor, as the program's output leaves
// them; the buffer holds nothing before it.
struct ShellBufferModel {
  using Colours = TerminalModel::Colours;
  struct Char {
    std::string glyph;
    Colours colours;
  };
  using Line = std::vector<Char>;

  std::vector<Line> lines{Line{}};
  Colours colours;
  // The colours as the current line began: a deleted line takes its colour
  // changes with it.
  Colours colours_at_line_start;
  // A carriage return stands on the current line with no line feed yet.
  bool carriage_return = false;

  Line& Current() { return lines.back(); }

  // Anything but a line feed after a carriage return: the line goes.
  void TextAfterCarriageReturn() {
    if (!carriage_return) return;
    carriage_return = false;
    Current().clear();
    colours = colours_at_line_start;
  }

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == '\r') {
        carriage_return = true;
        ++i;
      } else if (byte == '\n') {
        carriage_return = false;
        lines.emplace_back();
        colours_at_line_start = colours;
        ++i;
      } else if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        TextAfterCarriageReturn();
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end < bytes.size() && bytes[end] == 'm') Select(bytes.substr(i + 2, end - i - 2));
        i = end + 1;
      } else {
        TextAfterCarriageReturn();
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        length = std::min(length, bytes.size() - i);
        Current().push_back(Char{std::string(bytes.substr(i, length)), colours});
        i += length;
      }
    }
  }

  // The shell's next output, its prompt, comes after a carriage return that
  // ended the run.
  void ShellWritesAgain() { TextAfterCarriageReturn(); }

  void Select(std::string_view parameters) {
    std::vector<int> codes{0};
    for (const char c : parameters) {
      if (c == ';') {
        codes.push_back(0);
      } else {
        codes.back() = codes.back() * 10 + (c - '0');
      }
    }
    // A buffer shows what it knows and passes over the rest.
    for (const int p : codes) TerminalModel::ApplyRendition(colours, p);
  }
};

#endif  // VORKA_TESTS_TERMINAL_MODEL_H_
