// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "front/text_ops.h"

// Code page 437 keeps capitals of accented letters at unrelated places, so
// the seven pairs the program knows are listed; the mapping is fixed and
// does not follow the system's locale.
char UpperChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  switch (static_cast<unsigned char>(c)) {
    case 0x84: return '\x8E';  // a umlaut
    case 0x94: return '\x99';  // o umlaut
    case 0x81: return '\x9A';  // u umlaut
    case 0x82: return '\x90';  // e acute
    case 0xA4: return '\xA5';  // n tilde
    case 0x86: return '\x8F';  // a ring
    case 0x87: return '\x80';  // c cedilla
    default: return c;
  }
}

std::string_view MidText(std::string_view t, std::size_t start, std::size_t count) {
  const std::size_t offset = start == 0 ? 0 : start - 1;
  if (offset >= t.size()) return {};
  return Slice(t, offset, count);
}

std::size_t FindText(std::size_t start, std::string_view t, std::string_view pattern) {
  if (t.empty()) return 0;
  const std::size_t offset = start == 0 ? 0 : start - 1;
  if (pattern.empty()) return offset <= t.size() ? offset + 1 : 0;
  // Found by its last byte, then compared backwards: in a tail of many
  // switches the "/" of "/?" stands in every argument, the "?" seldom, and a
  // search led by the first byte would stop at each of them.
  const char last = pattern.back();
  for (std::size_t end = offset + pattern.size() - 1; end < t.size(); ++end) {
    end = t.find(last, end);
    if (end == std::string_view::npos) break;
    const std::size_t begin = end + 1 - pattern.size();
    if (Slice(t, begin, pattern.size()) == pattern) return begin + 1;
  }
  return 0;
}

std::string_view TrimBlanks(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = t.find_last_not_of(' ');
  return Slice(t, first, last - first + 1);
}
