// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

void TerminalOutput::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (size_ == kCapacity) Flush();
    // With 1000 bytes held, 100 more go in as 24, a flush, then 76.
    const std::size_t taken = std::min(bytes.size(), kCapacity - size_);
    std::memcpy(bytes_ + size_, bytes.data(), taken);
    size_ += taken;
    bytes.remove_prefix(taken);
  }
}

void TerminalOutput::Append(char byte) {
  if (size_ == kCapacity) Flush();
  bytes_[size_++] = byte;
}

bool TerminalOutput::Flush() {
  // Once failed_ is set, nothing more is written until SetDescriptor clears it; bytes held without
  // a descriptor set it too.
  if (size_ != 0 && !failed_) failed_ = !has_descriptor_ || !WriteAll(fd_, Held());
  // Emptied even after a failure, so that Append finds room again and its loop ends.
  size_ = 0;
  return !failed_;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor someone made non-blocking: wait as a blocking one would.
      pollfd waiting{fd, POLLOUT, 0};
      // Waits without a timeout; a signal only leads back to write.
      if (poll(&waiting, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      // A write that returns 0 ends here too, as repeating it might never finish.
      return false;
    }
  }
  return true;
}
