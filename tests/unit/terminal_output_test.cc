// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The buffer of bytes for the terminal and the loop that writes them, on
// pipes, with writes that take little at a time or are interrupted.
#include "terminal_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "posix_calls.h"

namespace {

using namespace std::chrono_literals;

// A pipe stands in for the terminal; each end is closed by the fixture.
class WriteAllTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  void TearDown() override {
    CloseWriteEnd();
    close(ends_[0]);
  }
  int ReadEnd() const { return ends_[0]; }
  int WriteEnd() const { return ends_[1]; }
  void CloseWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

TEST_F(WriteAllTest, WritesEverythingThroughPartialWritesOnANonBlockingPipe) {
  ASSERT_EQ(fcntl(WriteEnd(), F_SETFL, O_NONBLOCK), 0);
  std::string sent(1 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);
  std::string received;
  std::thread reader([this, &received] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(ReadEnd(), buffer, sizeof buffer)) > 0) {
      received.append(buffer, got);
      if (received.size() % (64 * 1024) < sizeof buffer) std::this_thread::sleep_for(1ms);
    }
  });
  EXPECT_TRUE(WriteAll(WriteEnd(), sent));
  CloseWriteEnd();
  reader.join();
  EXPECT_TRUE(received == sent);
}

TEST_F(WriteAllTest, TerminalOutputWritesWhenFullAndAtFlushInOrder) {
  // Many times the buffer, in pieces of every size, one byte at a time too.
  std::string sent;
  for (int i = 0; sent.size() < 50000; ++i) sent += std::string(static_cast<std::size_t>(i % 700), static_cast<char>('a' + i % 26));
  std::string received;
  std::thread reader([this, &received] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(ReadEnd(), buffer, sizeof buffer)) > 0) received.append(buffer, got);
  });
  {
    TerminalOutput out;
    out.SetDescriptor(WriteEnd());
    std::size_t at = 0;
    for (std::size_t piece = 0; at < sent.size(); ++piece) {
      const std::size_t size = std::min(piece % 5000, sent.size() - at);
      if (size == 1) {
        out.Append(sent[at]);
      } else {
        out.Append(std::string_view(sent).substr(at, size));
      }
      at += size;
    }
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(out.Held(), "");
  }
  CloseWriteEnd();
  reader.join();
  EXPECT_TRUE(received == sent);
}

// Each write takes a full buffer, and Flush the rest, whether the bytes come
// one at a time or in pieces that fill the buffer exactly or go past it.
TEST_F(WriteAllTest, TerminalOutputWritesFullBuffersThenTheRest) {
  constexpr std::size_t kCapacity = TerminalOutput::kCapacity;
  std::string sent;
  for (std::size_t i = 0; i < 3 * kCapacity + 1; ++i) sent += static_cast<char>('a' + i % 26);
  // Read back what arrived, never waiting for more.
  ASSERT_EQ(fcntl(ReadEnd(), F_SETFL, O_NONBLOCK), 0);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, kCapacity, kCapacity + 1}) {
    posix_calls::ForgetCalls();
    {
      TerminalOutput out;
      out.SetDescriptor(WriteEnd());
      for (std::size_t at = 0; at < sent.size(); at += piece) {
        if (piece == 1) {
          out.Append(sent[at]);
        } else {
          out.Append(std::string_view(sent).substr(at, piece));
        }
      }
      EXPECT_EQ(posix_calls::WriteCalls(WriteEnd()), 3) << "pieces of " << piece;
      EXPECT_EQ(out.Held().size(), 1u) << "pieces of " << piece;
      EXPECT_TRUE(out.Flush());
    }
    EXPECT_EQ(posix_calls::WriteCalls(WriteEnd()), 4) << "pieces of " << piece;
    std::string received(sent.size() + 1, '\0');
    EXPECT_EQ(read(ReadEnd(), received.data(), received.size()),
              static_cast<ssize_t>(sent.size())) << "pieces of " << piece;
    received.resize(sent.size());
    EXPECT_TRUE(received == sent) << "pieces of " << piece;
  }
}

// A pipe whose reading end is closed, with SIGPIPE ignored: every write
// fails for good.
class BrokenPipeTest : public testing::Test {
 protected:
  void SetUp() override {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous_), 0);
    ASSERT_EQ(pipe(ends_), 0);
    close(ends_[0]);
  }
  void TearDown() override {
    close(ends_[1]);
    sigaction(SIGPIPE, &previous_, nullptr);
  }
  int WriteEnd() const { return ends_[1]; }

 private:
  struct sigaction previous_ {};
  int ends_[2] = {-1, -1};
};

TEST_F(BrokenPipeTest, TerminalOutputReportsTheFailureAndDropsLaterBytes) {
  TerminalOutput out;
  out.SetDescriptor(WriteEnd());
  out.Append("lost");
  EXPECT_FALSE(out.Flush());
  out.Append(std::string(10000, 'x'));
  EXPECT_FALSE(out.Flush());
  TerminalOutput nothing_held;
  nothing_held.SetDescriptor(WriteEnd());
  EXPECT_TRUE(nothing_held.Flush());  // no bytes, no write
}

TEST_F(BrokenPipeTest, WriteAllFailsWhenNobodyCanReceive) {
  EXPECT_FALSE(WriteAll(WriteEnd(), "lost"));
}


// Terminals take what they can: a write may take fewer bytes than it was
// given, down to one, or be interrupted by a signal before it takes any.
struct MisbehavingCase {
  const char* name;
  std::size_t most_bytes_per_write;
  bool interrupted;
};

void PrintTo(const MisbehavingCase& c, std::ostream* out) { *out << c.name; }

class MisbehavingWritesTest : public WriteAllTest,
                              public testing::WithParamInterface<MisbehavingCase> {
 protected:
  void TearDown() override {
    posix_calls::RestoreWrites();
    WriteAllTest::TearDown();
  }

  // Everything that arrives at the reading end until the writing end closes.
  std::string Received(const std::function<void()>& write_all) {
    std::string received;
    std::thread reader([this, &received] {
      char buffer[4096];
      ssize_t got;
      while ((got = read(ReadEnd(), buffer, sizeof buffer)) > 0) received.append(buffer, got);
    });
    posix_calls::MisbehaveWrites(WriteEnd(), GetParam().most_bytes_per_write,
                                 GetParam().interrupted);
    write_all();
    posix_calls::RestoreWrites();
    CloseWriteEnd();
    reader.join();
    return received;
  }
};

TEST_P(MisbehavingWritesTest, WriteAllGoesOnUntilEveryByteIsWritten) {
  const std::string sent = "\x1b[37;40mVORKA - The Base Converter\n\r\x1b[0m";
  bool written = false;
  EXPECT_EQ(Received([&] { written = WriteAll(WriteEnd(), sent); }), sent);
  EXPECT_TRUE(written);
}

TEST_P(MisbehavingWritesTest, TerminalOutputSendsARunWhole) {
  std::string sent;
  for (int i = 0; sent.size() < 3 * TerminalOutput::kCapacity; ++i) sent += "line " + std::to_string(i) + "\n";
  bool flushed = false;
  const std::string received = Received([&] {
    TerminalOutput out;
    out.SetDescriptor(WriteEnd());
    out.Append(sent);
    flushed = out.Flush();
  });
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
  EXPECT_TRUE(flushed);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, MisbehavingWritesTest,
    testing::Values(MisbehavingCase{"OneByteAtATime", 1, false},
                    MisbehavingCase{"ThreeBytesAtATime", 3, false},
                    MisbehavingCase{"InterruptedBeforeEveryWrite", 0, true},
                    MisbehavingCase{"OneByteAtATimeAndInterrupted", 1, true}),
    [](const testing::TestParamInfo<MisbehavingCase>& param_info) { return param_info.param.name; });

}  // namespace
