// The small text operations the command-line rules are built from. Texts are
// counted byte strings; every operation returns a new text.
#ifndef VORKA_FRONT_TEXT_OPS_H_
#define VORKA_FRONT_TEXT_OPS_H_

#include <cstddef>
#include <string>
#include <string_view>

// "a".."z" and seven accented letters of code page 437 to their capitals;
// fixed, whatever the locale.
std::string UpperText(std::string_view t);
// count bytes from the 1-based position start (fewer if t ends sooner).
std::string MidText(std::string_view t, std::size_t start, std::size_t count);
// 1-based position of the first pattern at or after start, 0 if none.
std::size_t FindText(std::size_t start, std::string_view t, std::string_view pattern);
// Without leading and trailing blanks (byte 32 only).
std::string TrimBlanks(std::string_view t);

#endif  // VORKA_FRONT_TEXT_OPS_H_
