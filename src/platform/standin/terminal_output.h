// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Bytes on their way to the terminal, and the loop that gets them written.
#ifndef VORKA_PLATFORM_STANDIN_TERMINAL_OUTPUT_H_
#define VORKA_PLATFORM_STANDIN_TERMINAL_OUTPUT_H_

#include <cstddef>
#include <string_view>

// Gathered in a buffer of fixed size and written whenever it fills up and at
// Flush: drawing needs no memory, and everything that a run draws is one
// write.
class TerminalOutput {
 public:
  // Room for the longest run: the usage text with the banner is 15 lines
  // of at most 80 bytes, under 800 bytes with its colours and moves on any
  // terminal. More is written in parts.
  static constexpr std::size_t kCapacity = 1024;

  // Without a descriptor, until SetDescriptor names one: all zeros, so that
  // a static one costs no bytes of the program file.
  constexpr TerminalOutput() = default;
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Where later bytes go, afresh; what is held should be flushed first.
  void SetDescriptor(int fd) {
    fd_ = fd;
    has_descriptor_ = true;
    failed_ = false;
  }

  void Append(std::string_view bytes);
  void Append(char byte);
  // Writes what is held. False once a write has failed for good; the bytes
  // from then on are dropped.
  bool Flush();
  // The bytes appended and not written yet.
  std::string_view Held() const { return std::string_view(bytes_, size_); }

 private:
  int fd_ = 0;
  bool has_descriptor_ = false;
  bool failed_ = false;
  std::size_t size_ = 0;
  char bytes_[kCapacity] = {};
};

// Writes all bytes, going on after partial writes, EINTR and EAGAIN.
// False when the descriptor fails for good.
bool WriteAll(int fd, std::string_view bytes);

#endif  // VORKA_PLATFORM_STANDIN_TERMINAL_OUTPUT_H_
