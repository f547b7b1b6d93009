// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The software extended arithmetic against the x87 unit, bit for bit, over
// the generated cases of extended_cases.h, each called directly, whichever
// the program uses; and extended.h's integer conversions against the
// unit's own (FILD and FISTP). Built where the unit is at hand; elsewhere
// extended_digest_test.cc compares the build's arithmetic with a digest of
// the unit's results instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "convert/extended.h"
#include "convert/extended_soft.h"
#include "convert/extended_x87.h"
#include "extended_cases.h"
#include "platform/fpu.h"
#include "x87_integer_conversions.h"

namespace {

using extended_cases::Show;

// Each operation on both; the unit's result goes on. The conversions are
// extended.h's integer code against the unit.
class Agreement : public extended_cases::ExtendedOperations {
 public:
  Extended Multiply(Extended a, Extended b) override {
    return Agreed([&] { return Show(a) + " * " + Show(b); }, x87::Multiply(a, b), soft::Multiply(a, b));
  }
  Extended Divide(Extended a, Extended b) override {
    return Agreed([&] { return Show(a) + " / " + Show(b); }, x87::Divide(a, b), soft::Divide(a, b));
  }
  std::int64_t ToInt64(Extended x) override {
    const std::int64_t unit = X87ToInt64(x);
    const std::int64_t integer_code = ExtendedToInt64(x);
    if (unit != integer_code) {
      Disagree("ToInt64 " + Show(x) + ": x87 " + std::to_string(unit) + ", integer code " + std::to_string(integer_code));
    }
    return unit;
  }
  Extended FromInt64(std::int64_t n) override {
    return Agreed([&] { return "FromInt64 " + std::to_string(n); }, X87FromInt64(n), ExtendedFromInt64(n));
  }

 private:
  // The operation is described only when the two disagree: building the
  // text for every operation took most of the run.
  template <typename Describe>
  Extended Agreed(const Describe& describe, Extended unit, Extended software) {
    if (!(unit == software)) Disagree(describe() + ": x87 " + Show(unit) + ", software " + Show(software));
    return unit;
  }
};

class ExtendedAgreementTest : public ::testing::TestWithParam<extended_cases::Group> {
 protected:
  // The process's arithmetic mode, as start-up sets it.
  void SetUp() override { LoadFloatingPointControlWord(kExtendedControlWord); }
};

TEST_P(ExtendedAgreementTest, SoftwareGivesTheUnitsBits) {
  Agreement agreement;
  GetParam().run(agreement);
  agreement.Summarise();
}

INSTANTIATE_TEST_SUITE_P(Groups, ExtendedAgreementTest, ::testing::ValuesIn(extended_cases::kGroups),
                         extended_cases::GroupName);

}  // namespace
