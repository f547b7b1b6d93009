// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The command line of the WebAssembly module. A host hands the command tail
// as it stands: a web page the whole tail typed by the user as one argument,
// a command line its words. The line is the program's name, `vorka`, then
// each argument after one blank, byte for byte: nothing is quoted, so a
// tail handed whole reaches the program as typed.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "command_line.h"

namespace {

// Whatever the host gives as argv[0] (the module's path, or nothing).
constexpr std::string_view kProgramName = "vorka";

std::string_view Argument(const char* const* argv, int i) {
  return argv[i] != nullptr ? argv[i] : "";
}

}  // namespace

std::size_t CommandLineSize(int argc, const char* const* argv) {
  std::size_t size = kProgramName.size() + 1;
  for (int i = 1; i < argc; ++i) size += 1 + Argument(argv, i).size();
  return size;
}

void WriteCommandLine(int argc, const char* const* argv, char* line) {
  std::memcpy(line, kProgramName.data(), kProgramName.size());
  char* at = line + kProgramName.size();
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = Argument(argv, i);
    *at++ = ' ';
    std::memcpy(at, argument.data(), argument.size());
    at += argument.size();
  }
  *at = '\0';
}

char* CommandLineMemory(std::size_t bytes) { return static_cast<char*>(std::malloc(bytes)); }

void ReleaseCommandLineMemory(char* line, std::size_t) { std::free(line); }
