// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The glyphs of code page 437, as the terminal is given them.
#ifndef VORKA_PLATFORM_STANDIN_CP437_H_
#define VORKA_PLATFORM_STANDIN_CP437_H_

#include <cstddef>
#include <string_view>

// For each byte, the UTF-8 text of the one glyph that code page 437 shows for
// it: control bytes as their pictures, 0x00 as a blank, 0xFF as a no-break
// space. No entry holds a control character, so drawn bytes are never obeyed.
// Each glyph takes one to three bytes, kept in three with zeros behind it
// (no glyph holds a zero byte): kCp437Glyphs[byte] is its text.
struct Cp437Table {
  char glyphs[256][3];
  constexpr std::string_view operator[](std::size_t byte) const {
    const char* const glyph = glyphs[byte];
    return std::string_view(glyph, glyph[1] == '\0' ? 1 : glyph[2] == '\0' ? 2 : 3);
  }
};
extern const Cp437Table kCp437Glyphs;

#endif  // VORKA_PLATFORM_STANDIN_CP437_H_
