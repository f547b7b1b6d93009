// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The small text operations the command-line rules are built from. Texts are
// counted byte strings; every text the front end works on is a part of the
// command tail, so the operations give views into their input and never
// copy or allocate.
#ifndef VORKA_FRONT_TEXT_OPS_H_
#define VORKA_FRONT_TEXT_OPS_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

// The count bytes of t from offset on, fewer if t ends sooner, for an
// offset of at most t.size(). Unchecked, unlike substr, whose check for a
// bad offset would bring the C++ library's exception machinery along.
constexpr std::string_view Slice(std::string_view t, std::size_t offset,
                                 std::size_t count = std::string_view::npos) {
  return std::string_view(t.data() + offset, std::min(count, t.size() - offset));
}

// "a".."z" and seven accented letters of code page 437 to their capitals;
// fixed, whatever the locale. Upper-casing a text is this, byte by byte.
char UpperChar(char c);
// count bytes from the 1-based position start (fewer if t ends sooner).
std::string_view MidText(std::string_view t, std::size_t start, std::size_t count);
// 1-based position of the first pattern at or after start, 0 if none.
std::size_t FindText(std::size_t start, std::string_view t, std::string_view pattern);
// Without leading and trailing blanks (byte 32 only).
std::string_view TrimBlanks(std::string_view t);

#endif  // VORKA_FRONT_TEXT_OPS_H_
