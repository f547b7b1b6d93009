// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The program's main line: the command tail, its arguments, the help text
// and the report.
#ifndef VORKA_FRONT_FRONT_H_
#define VORKA_FRONT_FRONT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class BaseCode : std::int64_t { Binary = 1, Octal = 2, Decimal = 3, Hexadecimal = 4 };

// The process command line behind the program's own name; set once at
// start-up, read by everything below. A view into the command line, which
// lasts as long as the process; every other text of the front end is in turn
// a part of this one.
extern std::string_view CommandTail;

// Cuts the program's name (quoted, or up to the first byte of 32 or less)
// from a command line; the tail is the rest of the same bytes.
std::string_view SkipProgramName(std::string_view command_line);

// One step of the argument scan: finds the next argument at or after
// *position in the tail, stores its text (a view into the tail) and moves
// *position behind it. False when no argument is left. Empty pairs of
// double quotes are passed over; a double quote that is the tail's last byte
// yields the one empty argument there can be.
bool NextArgument(std::string_view tail, std::size_t* position, std::string_view* argument);

// The whole tail for n = 0, argument n of it for n >= 1, empty when there is
// no argument n. Arguments are split at blanks; double quotes group blanks.
std::string_view CommandArgument(std::size_t n);

// "/?" or "-?" anywhere in the tail.
bool IsHelpRequest();

// The byte behind a leading "/" or "-", or the empty text.
std::string_view SwitchLetter(std::string_view argument);

// "&B", "&O", "&H", or the empty text for decimal and unknown codes.
std::string_view BasePrefix(BaseCode base);

// Mode 1: banner and usage; any other mode: the banner alone.
void PrintBanner(int mode);

// Runs the program on CommandTail and returns the exit status.
std::int32_t RunMain();

#endif  // VORKA_FRONT_FRONT_H_
