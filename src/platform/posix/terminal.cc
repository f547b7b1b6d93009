// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cp437.h"

namespace {

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find(' ') != std::string_view::npos;
}

// The program's name as it goes into the command line: without double
// quotes of its own, and in quotes when it is empty or holds a byte up to 32.
struct ProgramName {
  explicit ProgramName(const char* argv0) : name(argv0 != nullptr ? argv0 : "") {
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p == '"') continue;
      ++length;
      if (static_cast<unsigned char>(*p) <= 32) quoted = true;
    }
    if (length == 0) quoted = true;
  }

  std::size_t Size() const { return length + (quoted ? 2 : 0); }
  char* CopyTo(char* at) const {
    if (quoted) *at++ = '"';
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p != '"') *at++ = *p;
    }
    if (quoted) *at++ = '"';
    return at;
  }

  const char* name;
  std::size_t length = 0;
  bool quoted = false;
};

char* CopyTo(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

void AppendNumber(TerminalOutput& out, int number) {
  char digits[12];
  int count = 0;
  unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.Append(digits[--count]);
}

// Console colours are blue = 1, green = 2, red = 4; terminal colours number
// red = 1, green = 2, blue = 4.
int TerminalColour(int console_colour) {
  return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

// CSI count letter: a relative move by count cells (CUU A, CUD B, CUF C).
void AppendRelativeMove(TerminalOutput& out, int count, char letter) {
  out.Append("\x1b[");
  AppendNumber(out, count);
  out.Append(letter);
}

// Line feeds above the last row: each goes down a row without scrolling.
void AppendLineFeeds(TerminalOutput& out, TerminalCursor& cursor, int count) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) out.Append('\n');
  cursor.column_known = false;
}

// The scrolls owed, from the last row, in the fill's colours.
void SendOwedLineFeeds(TerminalOutput& out, TerminalCursor& cursor) {
  if (cursor.owed_line_feeds == 0) return;
  AppendLineFeeds(out, cursor, cursor.rows_up);
  cursor.rows_up = 0;
  if (cursor.attribute != cursor.line_feed_attribute) {
    AppendAttribute(out, cursor.line_feed_attribute);
    cursor.attribute = cursor.line_feed_attribute;
  }
  AppendLineFeeds(out, cursor, cursor.owed_line_feeds);
  cursor.owed_line_feeds = 0;
}

}  // namespace

char* BuildCommandLine(int argc, const char* const* argv) {
  // Measured first, so that a long argument list is copied once into one
  // block of memory: hundreds of thousands of arguments are possible. Each
  // argument takes a blank and perhaps two quotes, and the line a zero.
  const ProgramName name(argc > 0 ? argv[0] : nullptr);
  std::size_t length = name.Size() + 1;
  for (int i = 1; i < argc; ++i) length += 3 + (argv[i] != nullptr ? std::strlen(argv[i]) : 0);
  auto* const line = static_cast<char*>(std::malloc(length));
  if (line == nullptr) return nullptr;
  char* at = name.CopyTo(line);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    *at++ = ' ';
    if (NeedsQuotes(argument)) {
      *at++ = '"';
      at = CopyTo(at, argument);
      *at++ = '"';
    } else {
      at = CopyTo(at, argument);
    }
  }
  *at = '\0';
  return line;
}

void TerminalOutput::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (size_ == kCapacity) Flush();
    const std::size_t taken = std::min(bytes.size(), kCapacity - size_);
    std::memcpy(bytes_ + size_, bytes.data(), taken);
    size_ += taken;
    bytes.remove_prefix(taken);
  }
}

void TerminalOutput::Append(char byte) {
  if (size_ == kCapacity) Flush();
  bytes_[size_++] = byte;
}

bool TerminalOutput::Flush() {
  if (size_ != 0 && !failed_) failed_ = !WriteAll(fd_, Held());
  size_ = 0;
  return !failed_;
}

void AppendScroll(TerminalOutput& out, TerminalCursor& cursor, WORD fill_attribute) {
  if (cursor.owed_line_feeds > 0 && cursor.line_feed_attribute != fill_attribute) {
    SendOwedLineFeeds(out, cursor);
  }
  ++cursor.owed_line_feeds;
  cursor.line_feed_attribute = fill_attribute;
}

void AppendMove(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up) {
  SendOwedLineFeeds(out, cursor);
  if (rows_up > cursor.rows_up) {
    AppendRelativeMove(out, rows_up - cursor.rows_up, 'A');
  } else {
    // Down by line feeds, which never scroll above the last row: a shell in
    // an editor's buffer starts a new line for each, where it drops moves.
    AppendLineFeeds(out, cursor, cursor.rows_up - rows_up);
  }
  cursor.rows_up = rows_up;
  const bool column_uncertain = !cursor.column_known || cursor.wrap_pending;
  if (!column_uncertain && x == cursor.x) return;
  if (column_uncertain || x < cursor.x || x == 0) {
    out.Append('\r');
    cursor.x = 0;
    cursor.column_known = true;
    cursor.wrap_pending = false;
  }
  if (x > cursor.x) AppendRelativeMove(out, x - cursor.x, 'C');
  cursor.x = x;
}

void AppendCellsAt(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up,
                   const CHAR_INFO* cells, int count, int columns) {
  if (count <= 0) return;
  const WORD first_colours = cells[0].Attributes & 0xFF;
  // The glyph that wraps scrolls on the last row, the new row taking the
  // background of the glyph's own colours: it must be the fill's.
  const bool wraps_below =
      cursor.wrap_pending && x == 0 &&
      ((cursor.owed_line_feeds == 0 && rows_up + 1 == cursor.rows_up) ||
       (cursor.owed_line_feeds == 1 && cursor.rows_up == 0 && rows_up == 0 &&
        (cursor.line_feed_attribute & 0xF0) == (first_colours & 0xF0)));
  if (wraps_below) {
    cursor.owed_line_feeds = 0;
    cursor.rows_up = rows_up;
    cursor.x = 0;
    cursor.wrap_pending = false;
    cursor.column_known = true;
  } else {
    AppendMove(out, cursor, x, rows_up);
  }
  for (int i = 0; i < count; ++i) {
    const WORD colours = cells[i].Attributes & 0xFF;
    if (colours != cursor.attribute) {
      AppendAttribute(out, colours);
      cursor.attribute = colours;
    }
    out.Append(kCp437Glyphs[static_cast<unsigned char>(cells[i].Char.AsciiChar)]);
  }
  cursor.x += count;
  if (cursor.x >= columns) {
    cursor.x = columns - 1;
    cursor.wrap_pending = true;
  }
}

void AppendRunEnd(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up) {
  AppendMove(out, cursor, x, rows_up);
  if (cursor.attribute >= 0) {
    AppendAttributeReset(out);
    cursor.attribute = -1;
  }
}

void AppendAttribute(TerminalOutput& out, WORD attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x0F;
  out.Append("\x1b[");
  AppendNumber(out, ((foreground & 8) != 0 ? 90 : 30) + TerminalColour(foreground & 7));
  out.Append(';');
  AppendNumber(out, ((background & 8) != 0 ? 100 : 40) + TerminalColour(background & 7));
  out.Append('m');
}

void AppendAttributeReset(TerminalOutput& out) { out.Append("\x1b[0m"); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor someone made non-blocking: wait as a blocking one would.
      pollfd waiting{fd, POLLOUT, 0};
      if (poll(&waiting, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      return false;
    }
  }
  return true;
}
