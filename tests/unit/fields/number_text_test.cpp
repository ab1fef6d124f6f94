#include "fields/number_text.hpp"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace vornel::fields {
namespace {

struct Case {
  float value;
  const char* printed;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.value << " -> \"" << c.printed << '"';
}

class PrintedForm : public ::testing::TestWithParam<Case> {};

TEST_P(PrintedForm, MatchesTable) {
  EXPECT_EQ(printed_form(GetParam().value), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PrintedForm,
    ::testing::Values(Case{1.0f, " 1 "}, Case{12.0f, " 12 "}, Case{255.0f, " 255 "},
                      Case{100.0f, " 100 "}, Case{0.0f, " 0 "}, Case{-3.0f, "-3 "},
                      Case{2.5f, " 2.5 "}, Case{0.5f, " .5 "}, Case{-0.5f, "-.5 "},
                      Case{0.1f, " .1 "}, Case{123.456f, " 123.456 "},
                      Case{2.0f / 3.0f, " .6666667 "}, Case{1234567.0f, " 1234567 "},
                      Case{1234567.75f, " 1234568 "}, Case{12345678.0f, " 1.234568E+07 "},
                      Case{10000000.0f, " 1E+07 "}, Case{10000001.0f, " 1E+07 "},
                      Case{0.0000001f, " .0000001 "}, Case{0.00000015f, " 1.5E-07 "},
                      Case{0.00000001f, " 1E-08 "}, Case{0.01234567f, " 1.234567E-02 "},
                      Case{0.1234567f, " .1234567 "}, Case{1e20f, " 1E+20 "},
                      Case{1e38f, " 1E+38 "}, Case{3.4028235e38f, " 3.402823E+38 "}));

// Seven integer digits stay plain, an eighth gives the exponent form; below 1
// the plain form holds while the last digit is at most seven places after the
// point. (The table above holds the cases right at these edges.)
INSTANTIATE_TEST_SUITE_P(
    FormBoundaries, PrintedForm,
    ::testing::Values(Case{1000000.0f, " 1000000 "}, Case{9999999.0f, " 9999999 "},
                      Case{1200000.0f, " 1200000 "}, Case{120000000.0f, " 1.2E+08 "},
                      Case{-12345678.0f, "-1.234568E+07 "}, Case{123456.7f, " 123456.7 "},
                      Case{0.0000012f, " .0000012 "}, Case{0.00000012f, " 1.2E-07 "},
                      Case{-0.001f, "-.001 "}, Case{-2.0f, "-2 "}));

// Rounding at the eighth digit carries through trailing nines; through all
// seven it leaves the single digit 1, one place higher. (9999999.5 is already
// 10000000 in single precision.)
INSTANTIATE_TEST_SUITE_P(
    Carries, PrintedForm,
    ::testing::Values(Case{9999999.5f, " 1E+07 "}, Case{0.01f, " .01 "},
                      Case{9.9999997e-7f, " .000001 "}, Case{99999997952.0f, " 1E+11 "},
                      Case{-9.9999998e12f, "-1E+13 "}, Case{999999.94f, " 999999.9 "},
                      Case{0.99999994f, " .9999999 "}, Case{1.9999999f, " 2 "}));

INSTANTIATE_TEST_SUITE_P(
    Extremes, PrintedForm,
    ::testing::Values(Case{-0.0f, " 0 "}, Case{std::numeric_limits<float>::max(), " 3.402823E+38 "},
                      Case{-std::numeric_limits<float>::max(), "-3.402823E+38 "},
                      Case{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
                      Case{std::numeric_limits<float>::min(), " 1.175494E-38 "},
                      Case{16777216.0f, " 1.677722E+07 "},
                      Case{-1.234567e-12f, "-1.234567E-12 "}));  // the longest form, 14

TEST(PrintedFormNonFinite, GivesAReadableMarker) {
  EXPECT_EQ(printed_form(std::numeric_limits<float>::infinity()), " Inf ");
  EXPECT_EQ(printed_form(-std::numeric_limits<float>::infinity()), "-Inf ");
  EXPECT_EQ(printed_form(std::nanf("")), " NaN ");
}

}  // namespace
}  // namespace vornel::fields
