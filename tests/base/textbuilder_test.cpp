/*
 * Compares the text builder's number formatting with fixed strings and with fmt's output. Each
 * test starts from an empty builder and reads the whole text back, so padding and field boundaries
 * are checked too.
 */
#include "base/textbuilder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

// width is a minimum: 1e15 with one decimal takes 18 characters in a field of 4 and is not cut.
struct TFixedCase {
  double value;
  int decimals, width;
  const char* expected;
};

class TextBuilderFixed : public testing::TestWithParam<TFixedCase> {};

TEST_P(TextBuilderFixed, LaysOutLikePrintf) {
  TTextBuilder b;
  b.Fixed(GetParam().value, GetParam().decimals, GetParam().width);
  EXPECT_EQ(b.Str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextBuilderFixed,
                         testing::Values(TFixedCase{0.0, 5, 10, "   0.00000"},
                                         TFixedCase{1.22, 5, 10, "   1.22000"},
                                         TFixedCase{-0.25, 3, 6, "-0.250"}, TFixedCase{0.25, 3, 6, " 0.250"},
                                         TFixedCase{-123.456789, 5, 10, "-123.45679"},
                                         TFixedCase{123456.25, 5, 10, "123456.25000"},
                                         TFixedCase{-0.000001, 5, 10, "   0.00000"},  // no "-0"
                                         TFixedCase{7.0, 0, 3, "  7"},
                                         TFixedCase{1e15, 1, 4, "1000000000000000.0"}));

// Steps of 7 from -20000 pass over 0; the value nearest zero is k = -1, about -0.0123, so no
// negative value rounds to zero here, where printf would keep the minus sign.
TEST(TextBuilder, AgreesWithPrintfOnManyValues) {
  for (int k = -20000; k <= 20000; k += 7) {
    double v = k * 0.0123456789;
    TTextBuilder b;
    b.Fixed(v, 5, 10);
    EXPECT_EQ(b.Str(), fmt::format("{:10.5f}", v)) << v;
  }
}

TEST(TextBuilder, IntegersAndSeparation) {
  TTextBuilder b;
  b.Int(42, 4);
  b.Int(-7, 3);
  b.Int(123456, 4);
  b.Right("Cl", 2);
  // With true, a full field gets a space in front: "-100.00000" fills all 10 places, while
  // "-99.00000" has its space from the padding already.
  b.Fixed(-100.0, 5, 10, true);
  b.Fixed(-99.0, 5, 10, true);
  EXPECT_EQ(b.Str(), "  42 -7123456Cl -100.00000 -99.00000");
}

}  // namespace
