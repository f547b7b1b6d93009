// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The generated cases of extended_cases.h on this build's extended
// arithmetic, hashed: every result of every group must hash to the digest
// that the x87 unit gave. On processors without the unit (the software
// arithmetic) this keeps the comparison with it; on x86 it proves that the
// recorded digests are the unit's.
//
// tools/record-extended-digests.sh records the digests from an x87 build
// into extended_digests.inc (each test also records its digest as the
// property "digest" in GoogleTest's XML output).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "convert/extended.h"
#include "extended_cases.h"
#include "platform/fpu.h"

namespace {

struct RecordedDigest {
  std::string_view group;
  std::uint64_t digest;
};

constexpr RecordedDigest kRecorded[] = {
#include "extended_digests.inc"
};

// FNV-1a over the bytes of every result, least significant byte first.
class Digest : public extended_cases::ExtendedOperations {
 public:
  Extended Multiply(Extended a, Extended b) override { return Add(ExtendedMultiply(a, b)); }
  Extended Divide(Extended a, Extended b) override { return Add(ExtendedDivide(a, b)); }
  std::int64_t ToInt64(Extended x) override {
    const std::int64_t n = ExtendedToInt64(x);
    AddBytes(static_cast<std::uint64_t>(n), 8);
    return n;
  }
  Extended FromInt64(std::int64_t n) override { return Add(ExtendedFromInt64(n)); }

  std::uint64_t value() const { return hash_; }
  std::uint64_t results() const { return results_; }

 private:
  Extended Add(Extended x) {
    AddBytes(x.significand, 8);
    AddBytes(x.sign_exponent, 2);
    return x;
  }
  void AddBytes(std::uint64_t bits, int count) {
    for (int i = 0; i < count; ++i, bits >>= 8) hash_ = (hash_ ^ (bits & 0xFF)) * 0x100000001B3u;
    ++results_;
  }

  std::uint64_t hash_ = 0xCBF29CE484222325u;
  std::uint64_t results_ = 0;
};

class ExtendedDigestTest : public ::testing::TestWithParam<extended_cases::Group> {
 protected:
  // The process's arithmetic mode, as start-up sets it.
  void SetUp() override { LoadFloatingPointControlWord(kExtendedControlWord); }
};

TEST_P(ExtendedDigestTest, ResultsHashToTheDigestOfTheX87Unit) {
  Digest digest;
  GetParam().run(digest);
  digest.Summarise();
  char shown[32];
  std::snprintf(shown, sizeof shown, "0x%016" PRIX64, digest.value());
  RecordProperty("digest", shown);
  const RecordedDigest* recorded = nullptr;
  for (const RecordedDigest& r : kRecorded) {
    if (r.group == GetParam().name) recorded = &r;
  }
  ASSERT_NE(recorded, nullptr) << "no digest recorded for " << GetParam().name;
  EXPECT_EQ(digest.value(), recorded->digest)
      << digest.results() << " results hash to " << shown << ", not to the x87 unit's digest";
}

INSTANTIATE_TEST_SUITE_P(Groups, ExtendedDigestTest, ::testing::ValuesIn(extended_cases::kGroups),
                         extended_cases::GroupName);

}  // namespace
