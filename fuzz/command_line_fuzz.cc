// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Cutting the command tail and splitting it into arguments, on arbitrary
// command lines:
// - SkipProgramName gives a tail that is the end of the command line's own
//   bytes;
// - every argument NextArgument yields lies inside the tail, and the scan
//   moves forward on every step;
// - only the argument opened by a closing quote at the very end is empty;
// - CommandArgument(0) is the tail, CommandArgument(n) is the n-th argument
//   of that scan, and the one behind the last is empty;
// - the help request is "/?" or "-?" anywhere in the tail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "front/front.h"
#include "fuzz_check.h"

namespace {

// CommandArgument scans from the tail's start on every call; checking every
// n of a long tail would take quadratic time, so long tails are checked at
// their first and last arguments.
constexpr std::size_t kArgumentsCheckedAtEachEnd = 40;

bool Inside(std::string_view part, std::string_view whole) {
  const char* const begin = whole.data();
  const char* const end = whole.data() + whole.size();
  return part.data() >= begin && part.data() + part.size() <= end;
}

// The arguments of one scan with NextArgument, each checked as it comes.
std::vector<std::string_view> ScanArguments(std::string_view tail) {
  std::vector<std::string_view> arguments;
  std::size_t position = 0;
  std::string_view argument;
  for (;;) {
    const std::size_t before = position;
    if (!NextArgument(tail, &position, &argument)) break;
    const std::size_t n = arguments.size() + 1;
    if (position <= before || position > tail.size()) {
      FuzzFailure("NextArgument %zu: position went from %zu to %zu in a tail of %zu bytes", n,
                  before, position, tail.size());
    }
    if (!Inside(argument, tail)) FuzzFailure("NextArgument %zu: the argument lies outside the tail", n);
    if (argument.empty() && !(position == tail.size() && tail.back() == '"')) {
      FuzzFailure("NextArgument %zu: an empty argument before the end of the tail", n);
    }
    arguments.push_back(argument);
  }
  if (position > tail.size()) FuzzFailure("NextArgument: position %zu behind the tail", position);
  return arguments;
}

void CheckCommandArguments(std::string_view tail, const std::vector<std::string_view>& arguments) {
  if (CommandArgument(0) != tail) FuzzFailure("CommandArgument(0) is not the tail");
  const std::size_t count = arguments.size();
  for (std::size_t n = 1; n <= count + 1; ++n) {
    if (n > kArgumentsCheckedAtEachEnd && n + kArgumentsCheckedAtEachEnd <= count) continue;
    const std::string expected = n <= count ? std::string(arguments[n - 1]) : std::string();
    if (CommandArgument(n) != expected) {
      FuzzFailure("CommandArgument(%zu) differs from the scan's argument %zu of %zu", n, n, count);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string_view tail = SkipProgramName(line);
  // The tail is the end of the line's own bytes, not a copy of them.
  if (tail.size() > line.size() ||
      (!tail.empty() && tail.data() != line.data() + (line.size() - tail.size()))) {
    FuzzFailure("SkipProgramName: the tail (%zu bytes) is not the end of the line (%zu bytes)",
                tail.size(), line.size());
  }
  CommandTail = tail;
  CheckCommandArguments(tail, ScanArguments(tail));
  const bool help = tail.find("/?") != std::string_view::npos || tail.find("-?") != std::string_view::npos;
  if (IsHelpRequest() != help) {
    FuzzFailure("IsHelpRequest is %d for a tail where it should be %d", !help, help);
  }
  return 0;
}
