// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "posix_calls.h"

#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <string>

extern "C" {
// Puts counting and fault-injecting versions of five C library calls between the program and the
// real ones. The linker's --wrap option sends each call of a wrapped name to its __wrap_ function,
// while the __real_ name reaches the original. The wrappers share file-level counters and settings
// with the posix_calls functions, through which tests set up misbehaviour and read counts. Every
// wrapper ends by passing its call on, except for a write made to fail with EINTR.
int __real_ioctl(int fd, unsigned long request, ...);  // NOLINT(bugprone-reserved-identifier)
ssize_t __real_write(int fd, const void* bytes, std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void* __real_malloc(std::size_t size);  // NOLINT(bugprone-reserved-identifier)
void* __real_mmap(void* address, std::size_t size, int protection, int flags, int fd,  // NOLINT(bugprone-reserved-identifier)
                  off_t offset);
[[noreturn]] void __real__exit(int status);  // NOLINT(bugprone-reserved-identifier)
// GCC's coverage runtime, there only in a tree built with --coverage: the
// counts are written at exit, which _exit skips.
__attribute__((weak)) void __gcov_dump();  // NOLINT(bugprone-reserved-identifier)
}

namespace {

constexpr int kCountedDescriptors = 64;
std::atomic<int> ioctl_calls[kCountedDescriptors];
std::atomic<int> write_calls[kCountedDescriptors];
std::atomic<int> memory_calls{0};

// No valid descriptor is -1, so with this value every write goes through unaltered.
std::atomic<int> misbehaving_fd{-1};
std::size_t most_bytes_per_write = 0;
bool interrupt_writes = false;
bool interrupted_last = false;
int report_fd = -1;

// Descriptors outside 0 to 63, such as the -1 of a failed open, are left uncounted, since they
// would index past the array.
void Count(std::atomic<int>* calls, int fd) {
  if (fd >= 0 && fd < kCountedDescriptors) ++calls[fd];
}

}  // namespace

namespace posix_calls {

int IoctlCalls(int fd) { return fd >= 0 && fd < kCountedDescriptors ? ioctl_calls[fd].load() : 0; }
int WriteCalls(int fd) { return fd >= 0 && fd < kCountedDescriptors ? write_calls[fd].load() : 0; }
int MemoryCalls() { return memory_calls.load(); }

void ForgetCalls() {
  for (int fd = 0; fd < kCountedDescriptors; ++fd) {
    ioctl_calls[fd] = 0;
    write_calls[fd] = 0;
  }
}

// The descriptor is stored last, so that a write that starts matching it finds the limit and the
// interruption state already set.
void MisbehaveWrites(int fd, std::size_t most_bytes, bool interrupted) {
  most_bytes_per_write = most_bytes;
  interrupt_writes = interrupted;
  interrupted_last = false;
  misbehaving_fd = fd;
}

void RestoreWrites() { misbehaving_fd = -1; }

void ReportCallsAtExit(int fd) { report_fd = fd; }

}  // namespace posix_calls

extern "C" {

// Every request that the layer and the tests make takes one argument.
int __wrap_ioctl(int fd, unsigned long request, ...) {  // NOLINT(bugprone-reserved-identifier)
  std::va_list arguments;
  va_start(arguments, request);
  // A variadic call cannot hand its arguments on as they are, so the one argument is read as a
  // pointer and passed explicitly.
  void* const argument = va_arg(arguments, void*);
  va_end(arguments);
  Count(ioctl_calls, fd);
  return __real_ioctl(fd, request, argument);
}

ssize_t __wrap_write(int fd, const void* bytes, std::size_t size) {  // NOLINT(bugprone-reserved-identifier)
  Count(write_calls, fd);
  if (fd == misbehaving_fd && size > 0) {
    // Failures and writes alternate. With a limit of 3 and interruptions on, a caller retrying 5
    // bytes sees EINTR, 3 written, EINTR, 2 written: four counted calls.
    if (interrupt_writes && !interrupted_last) {
      interrupted_last = true;
      errno = EINTR;
      return -1;
    }
    interrupted_last = false;
    if (most_bytes_per_write != 0 && size > most_bytes_per_write) size = most_bytes_per_write;
  }
  return __real_write(fd, bytes, size);
}

void* __wrap_malloc(std::size_t size) {  // NOLINT(bugprone-reserved-identifier)
  ++memory_calls;
  return __real_malloc(size);
}

void* __wrap_mmap(void* address, std::size_t size, int protection, int flags, int fd,  // NOLINT(bugprone-reserved-identifier)
                  off_t offset) {
  ++memory_calls;
  return __real_mmap(address, size, protection, flags, fd, offset);
}

[[noreturn]] void __wrap__exit(int status) {  // NOLINT(bugprone-reserved-identifier)
  if (report_fd >= 0) {
    const std::string counts = "ioctl " + std::to_string(posix_calls::IoctlCalls(0)) + " " +
                               std::to_string(posix_calls::IoctlCalls(1)) + " " +
                               std::to_string(posix_calls::IoctlCalls(2)) + ", write " +
                               std::to_string(posix_calls::WriteCalls(0)) + " " +
                               std::to_string(posix_calls::WriteCalls(1)) + " " +
                               std::to_string(posix_calls::WriteCalls(2));
    // The real write keeps the report out of the counts and clear of any misbehaviour set for the
    // same descriptor.
    __real_write(report_fd, counts.data(), counts.size());
  }
  // A weak symbol that nothing defines has a null address, hence the test before the call.
  if (__gcov_dump != nullptr) __gcov_dump();
  __real__exit(status);
}

}  // extern "C"
