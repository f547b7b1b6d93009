#include "terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cp437.h"

namespace {

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find(' ') != std::string_view::npos;
}

std::string ProgramName(const char* name) {
  std::string result;
  for (const char* p = name != nullptr ? name : ""; *p != '\0'; ++p) {
    if (*p != '"') result += *p;
  }
  bool needs_quotes = result.empty();
  for (const char c : result) {
    if (static_cast<unsigned char>(c) <= 32) needs_quotes = true;
  }
  return needs_quotes ? '"' + result + '"' : result;
}

void AppendNumber(std::string& out, int number) {
  char digits[12];
  int count = 0;
  unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

// Console colours are blue = 1, green = 2, red = 4; terminal colours number
// red = 1, green = 2, blue = 4.
int TerminalColour(int console_colour) {
  return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

// CSI count letter: a relative move by count cells (CUU A, CUD B, CUF C).
void AppendRelativeMove(std::string& out, int count, char letter) {
  out += "\x1b[";
  AppendNumber(out, count);
  out += letter;
}

}  // namespace

std::string BuildCommandLine(int argc, const char* const* argv) {
  // Measured first, so that a long argument list is copied once into one
  // block of memory: hundreds of thousands of arguments are possible.
  std::string line = ProgramName(argc > 0 ? argv[0] : nullptr);
  std::size_t length = line.size();
  for (int i = 1; i < argc; ++i) length += 3 + (argv[i] != nullptr ? std::strlen(argv[i]) : 0);
  line.reserve(length);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    line += ' ';
    if (NeedsQuotes(argument)) {
      line += '"';
      line += argument;
      line += '"';
    } else {
      line += argument;
    }
  }
  return line;
}

void AppendRowMove(std::string& out, TerminalCursor& cursor, int rows_up) {
  if (rows_up > cursor.rows_up) AppendRelativeMove(out, rows_up - cursor.rows_up, 'A');
  if (rows_up < cursor.rows_up) AppendRelativeMove(out, cursor.rows_up - rows_up, 'B');
  cursor.rows_up = rows_up;
}

void AppendMove(std::string& out, TerminalCursor& cursor, int x, int rows_up) {
  AppendRowMove(out, cursor, rows_up);
  if (cursor.column_known && x == cursor.x) return;
  if (!cursor.column_known || x < cursor.x || x == 0) {
    out += '\r';
    cursor.x = 0;
    cursor.column_known = true;
  }
  if (x > cursor.x) AppendRelativeMove(out, x - cursor.x, 'C');
  cursor.x = x;
}

void AppendCells(std::string& out, TerminalCursor& cursor, const CHAR_INFO* cells, int count,
                 int columns) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const WORD colours = cells[i].Attributes & 0xFF;
    if (i == 0 || colours != (cells[i - 1].Attributes & 0xFF)) AppendAttribute(out, colours);
    out += kCp437Glyphs[static_cast<unsigned char>(cells[i].Char.AsciiChar)];
  }
  cursor.x += count;
  if (cursor.x >= columns) {
    // The terminal holds its cursor on the last column until the next glyph.
    cursor.x = columns - 1;
    cursor.column_known = false;
  }
}

void AppendLineFeed(std::string& out, TerminalCursor& cursor, WORD fill_attribute) {
  AppendRowMove(out, cursor, 0);
  AppendAttribute(out, fill_attribute);
  out += '\n';
  cursor.column_known = false;
}

void AppendAttribute(std::string& out, WORD attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x0F;
  out += "\x1b[";
  AppendNumber(out, ((foreground & 8) != 0 ? 90 : 30) + TerminalColour(foreground & 7));
  out += ';';
  AppendNumber(out, ((background & 8) != 0 ? 100 : 40) + TerminalColour(background & 7));
  out += 'm';
}

void AppendAttributeReset(std::string& out) { out += "\x1b[0m"; }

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
