// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "convert/convert.h"
#include "front/front.h"
#include "front/text_ops.h"

namespace {

constexpr std::string_view kBanner[] = {
    "VORKA - The Base Converter - Version 1.0",
    "Copyright (c) 2026 The Vorka developers - free to use and share",
};

constexpr std::string_view kUsage[] = {
    "USAGE:",
    "  Vorka.exe  [/b | /o | /d | /h] [/?] value",
    "WHERE:",
    "  /b     specifies that the value to be converted is expressed in binary.",
    "  /o     specifies that the value to be converted is expressed in octal.",
    "  /d     specifies that the value to be converted is expressed in decimal.",
    "  /h     specifies that the value to be converted is expressed in hexadecimal.",
    "  /?     displays this brief help.",
    "  value  number which must be converted into the various bases.",
    "NOTE:",
    "  If you don't use a base specifier, the default is decimal (/d).",
    "EXAMPLE:",
    "  vorka /b 1010",
};

void PrintLine(std::string_view line) {
  ConsolePrint(line);
  ConsoleNewLine();
}

// A report line is a label and a rendering of at most 32 digits; it is
// joined on the stack so that printing needs no memory of its own.
void PrintReportLine(std::string_view label, const ShortText& rendering_text) {
  const std::string_view rendering = rendering_text.View();
  std::array<char, 64> line;
  static_assert(15 + ShortText::kCapacity <= line.size());
  const std::size_t rendering_size = std::min(rendering.size(), line.size() - label.size());
  std::memcpy(line.data(), label.data(), label.size());
  std::memcpy(line.data() + label.size(), rendering.data(), rendering_size);
  PrintLine(std::string_view(line.data(), label.size() + rendering_size));
}

// Sets *base when the argument is a base switch; false for any other. The
// letter alone is upper-cased: upper-casing the whole argument first gives
// the same letter, since it changes neither "/" nor "-" and makes neither.
bool BaseFromSwitch(std::string_view argument, BaseCode* base) {
  const std::string_view letter = SwitchLetter(argument);
  if (letter.empty()) return false;
  switch (UpperChar(letter[0])) {
    case 'B': *base = BaseCode::Binary; return true;
    case 'O': *base = BaseCode::Octal; return true;
    case 'D': *base = BaseCode::Decimal; return true;
    case 'H': *base = BaseCode::Hexadecimal; return true;
    default: return false;
  }
}

}  // namespace

std::string_view BasePrefix(BaseCode base) {
  switch (base) {
    case BaseCode::Binary: return "&B";
    case BaseCode::Octal: return "&O";
    case BaseCode::Hexadecimal: return "&H";
    default: return {};
  }
}

void PrintBanner(int mode) {
  for (std::string_view line : kBanner) PrintLine(line);
  if (mode != 1) return;
  for (std::string_view line : kUsage) PrintLine(line);
}

std::int32_t RunMain() {
  if (CommandTail.empty() || IsHelpRequest()) {
    PrintBanner(1);
    return 0;
  }

  // One pass over the arguments, in order: the last base switch wins, and
  // the first other argument that is not blank becomes the value text.
  BaseCode base = BaseCode::Decimal;
  std::string_view value_text;
  std::size_t position = 0;
  std::string_view argument;
  while (NextArgument(CommandTail, &position, &argument)) {
    if (BaseFromSwitch(argument, &base)) continue;
    if (value_text.empty()) value_text = TrimBlanks(argument);
  }
  if (value_text.empty()) return 0;

  PrintBanner(2);
  const std::int32_t value = ValueFromNumber(NumberFromPrefixedText(BasePrefix(base), value_text));
  PrintReportLine("Binary       : ", BinaryText(value));
  PrintReportLine("Octal        : ", OctalText(value));
  PrintReportLine("Decimal      :", DecimalText(value));
  PrintReportLine("Hexadecimal  : ", HexText(value));
  const std::size_t length = std::min<std::size_t>(value_text.size(), INT32_MAX);
  PrintReportLine("Input Lenght :", DecimalText(static_cast<std::int32_t>(length)));
  return value;
}
