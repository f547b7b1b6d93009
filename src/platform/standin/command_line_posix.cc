// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <sys/mman.h>

#include <cstring>
#include <string_view>

namespace {

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find(' ') != std::string_view::npos;
}

// The program's name as it goes into the command line: without double
// quotes of its own, and in quotes when it is empty or holds a byte up to 32.
struct ProgramName {
  explicit ProgramName(const char* argv0) : name(argv0 != nullptr ? argv0 : "") {
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p == '"') continue;
      ++length;
      if (static_cast<unsigned char>(*p) <= 32) quoted = true;
    }
    if (length == 0) quoted = true;
  }

  std::size_t Size() const { return length + (quoted ? 2 : 0); }
  char* CopyTo(char* at) const {
    if (quoted) *at++ = '"';
    for (const char* p = name; *p != '\0'; ++p) {
      if (*p != '"') *at++ = *p;
    }
    if (quoted) *at++ = '"';
    return at;
  }

  const char* name;
  std::size_t length = 0;
  bool quoted = false;
};

std::string_view Argument(const char* const* argv, int i) {
  return argv[i] != nullptr ? argv[i] : "";
}

}  // namespace

std::size_t CommandLineSize(int argc, const char* const* argv) {
  // Each argument takes a blank and perhaps two quotes, and the line a zero.
  std::size_t size = ProgramName(argc > 0 ? argv[0] : nullptr).Size() + 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = Argument(argv, i);
    size += 1 + argument.size() + (NeedsQuotes(argument) ? 2 : 0);
  }
  return size;
}

void WriteCommandLine(int argc, const char* const* argv, char* line) {
  char* at = ProgramName(argc > 0 ? argv[0] : nullptr).CopyTo(line);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = Argument(argv, i);
    const bool quoted = NeedsQuotes(argument);
    *at++ = ' ';
    if (quoted) *at++ = '"';
    std::memcpy(at, argument.data(), argument.size());
    at += argument.size();
    if (quoted) *at++ = '"';
  }
  *at = '\0';
}

char* CommandLineMemory(std::size_t bytes) {
  void* const pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages != MAP_FAILED ? static_cast<char*>(pages) : nullptr;
}

void ReleaseCommandLineMemory(char* line, std::size_t bytes) { munmap(line, bytes); }
