// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "front/front.h"

#include "front/text_ops.h"

std::string_view CommandTail;

namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';

std::size_t SkipBlanks(std::string_view text, std::size_t position) {
  while (position < text.size() && text[position] == kBlank) ++position;
  return position;
}

}  // namespace

std::string_view SkipProgramName(std::string_view command_line) {
  std::size_t position = 0;
  if (command_line.empty()) return {};
  if (command_line[0] == kQuote) {
    // A quoted name runs to the next quote; without one, the whole line is
    // the name and the tail is empty.
    const std::size_t closing = command_line.find(kQuote, 1);
    if (closing == std::string_view::npos) return {};
    position = SkipBlanks(command_line, closing + 1);
  } else if (command_line[0] == kBlank) {
    position = SkipBlanks(command_line, 0);
  } else {
    // The name ends at the first later byte of 32 or less; bytes 128..255
    // count as above 32, so they stay in the name.
    position = 1;
    while (position < command_line.size() &&
           static_cast<unsigned char>(command_line[position]) > 32) {
      ++position;
    }
    // A blank is dropped with the ones behind it; a tab or any other
    // control byte starts the tail itself.
    if (position < command_line.size() && command_line[position] == kBlank) {
      position = SkipBlanks(command_line, position);
    }
  }
  return Slice(command_line, position);
}

bool NextArgument(std::string_view tail, std::size_t* position, std::string_view* argument) {
  std::size_t at = *position;
  for (;;) {
    at = SkipBlanks(tail, at);
    if (at >= tail.size()) {
      *position = at;
      return false;
    }
    if (tail[at] != kQuote) break;
    // A quoted argument: the bytes up to the next quote, blanks included;
    // the closing quote ends it even when a non-blank follows.
    const std::size_t begin = at + 1;
    const std::size_t closing = tail.find(kQuote, begin);
    const std::size_t end = closing == std::string_view::npos ? tail.size() : closing;
    at = closing == std::string_view::npos ? tail.size() : closing + 1;
    // "" is no argument at all, unless the quote is the tail's last byte,
    // which opens an empty argument.
    if (end > begin || begin == tail.size()) {
      *argument = Slice(tail, begin, end - begin);
      *position = at;
      return true;
    }
  }
  // An unquoted argument runs to the next blank; quotes inside are ordinary.
  const std::size_t begin = at;
  while (at < tail.size() && tail[at] != kBlank) ++at;
  *argument = Slice(tail, begin, at - begin);
  *position = at;
  return true;
}

std::string_view CommandArgument(std::size_t n) {
  if (n == 0) return CommandTail;
  std::size_t position = 0;
  std::string_view argument;
  for (std::size_t count = 1; NextArgument(CommandTail, &position, &argument); ++count) {
    if (count == n) return argument;
  }
  return {};
}

bool IsHelpRequest() {
  // Upper-casing changes neither "/?" nor "-?", so the tail is searched as typed.
  return FindText(1, CommandTail, "/?") != 0 || FindText(1, CommandTail, "-?") != 0;
}

std::string_view SwitchLetter(std::string_view argument) {
  const std::string_view first = MidText(argument, 1, 1);
  if (first == "/" || first == "-") return MidText(argument, 2, 1);
  return {};
}
