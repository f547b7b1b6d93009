// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The platform tests' view of the system calls of the stand-in on POSIX: the
// test program is linked with --wrap=ioctl, --wrap=write, --wrap=malloc,
// --wrap=mmap and --wrap=_exit, so that ioctl and write calls are counted by
// descriptor, writes to one descriptor can be made to misbehave as slow or
// signalled terminals make them, the calls for memory are counted, and a
// process can tell its counts as it ends.
#ifndef VORKA_TESTS_POSIX_CALLS_H_
#define VORKA_TESTS_POSIX_CALLS_H_

#include <cstddef>

namespace posix_calls {

// The ioctl calls made on fd since the last ForgetCalls.
int IoctlCalls(int fd);
// The write calls made on fd since the last ForgetCalls, those that failed
// on purpose included.
int WriteCalls(int fd);
void ForgetCalls();
// The malloc and mmap calls made by the layer and the tests since the
// process started (those of shared libraries, the C++ library's operator new
// among them, are not seen).
int MemoryCalls();

// Makes every write to fd take at most most_bytes (0: no limit), and, when
// interrupted is set, fail with EINTR before each write that would take
// bytes. Until RestoreWrites.
void MisbehaveWrites(int fd, std::size_t most_bytes, bool interrupted);
void RestoreWrites();

// Makes _exit write the counts of the standard descriptors 0, 1 and 2 to
// fd first, as "ioctl 0 1 0, write 0 1 0".
void ReportCallsAtExit(int fd);

}  // namespace posix_calls

#endif  // VORKA_TESTS_POSIX_CALLS_H_
