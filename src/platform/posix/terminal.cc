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

constexpr int kMaxReportDigits = 5;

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

std::optional<CursorReport> FeedCursorReport(CursorReportParser& parser, unsigned char byte) {
  using State = CursorReportParser::State;
  if (byte == 0x1B) {
    parser = CursorReportParser{};
    parser.state = State::kAfterEscape;
    return std::nullopt;
  }
  const bool is_digit = byte >= '0' && byte <= '9';
  switch (parser.state) {
    case State::kIdle:
      break;
    case State::kAfterEscape:
      parser.state = byte == '[' ? State::kRow : State::kIdle;
      break;
    case State::kRow:
    case State::kColumn: {
      int& number = parser.state == State::kRow ? parser.row : parser.column;
      if (is_digit && parser.digits < kMaxReportDigits) {
        number = number * 10 + (byte - '0');
        ++parser.digits;
      } else if (byte == ';' && parser.state == State::kRow) {
        parser.state = State::kColumn;
        parser.digits = 0;
      } else if (byte == 'R' && parser.state == State::kColumn) {
        // An omitted or zero parameter means 1, as in every control sequence.
        const CursorReport report{parser.row == 0 ? 1 : parser.row,
                                  parser.column == 0 ? 1 : parser.column};
        parser = CursorReportParser{};
        return report;
      } else {
        parser = CursorReportParser{};
      }
      break;
    }
  }
  return std::nullopt;
}

std::optional<CursorReport> ReadCursorReport(int fd, std::chrono::milliseconds budget) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + budget;
  CursorReportParser parser;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (ready == 0) return std::nullopt;
    if ((waiting.revents & POLLIN) == 0) return std::nullopt;  // hung up or invalid
    unsigned char byte;
    const ssize_t got = read(fd, &byte, 1);
    if (got == 1) {
      if (auto report = FeedCursorReport(parser, byte)) return report;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      return std::nullopt;
    }
  }
}

void AppendCursorMove(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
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

void AppendCellRow(std::string& out, int column, int row, const CHAR_INFO* cells, int count) {
  AppendCursorMove(out, column, row);
  for (int i = 0; i < count; ++i) {
    const WORD colours = cells[i].Attributes & 0xFF;
    if (i == 0 || colours != (cells[i - 1].Attributes & 0xFF)) AppendAttribute(out, colours);
    out += kCp437Glyphs[static_cast<unsigned char>(cells[i].Char.AsciiChar)];
  }
}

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
