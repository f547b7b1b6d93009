// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The glyphs of code page 437, as the terminal is given them.
#ifndef VORKA_PLATFORM_STANDIN_CP437_H_
#define VORKA_PLATFORM_STANDIN_CP437_H_

#include <string_view>

// For each byte, the UTF-8 text of the one glyph that code page 437 shows for
// it: control bytes as their pictures, 0x00 as a blank, 0xFF as a no-break
// space. No entry holds a control character, so drawn bytes are never obeyed.
extern const std::string_view kCp437Glyphs[256];

#endif  // VORKA_PLATFORM_STANDIN_CP437_H_
