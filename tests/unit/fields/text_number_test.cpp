/*
 * Checks how text turns into a number, as a double and as a single, against tables of texts and
 * expected outcomes. convert() folds a returned value or a raised error into one Outcome, so a
 * table row can expect either and a single comparison settles it. The two parameterized fixtures
 * differ only in the target they pass on. Plain tests cover what an Outcome doesn't show: the sign
 * of a zero, the position where reading stopped, and the rounding step to single on its own.
 */
#include "fields/text_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/runtime_error.hpp"
#include "support/short_text.hpp"

namespace vornel::fields {

using base::ErrorKind;
using base::RuntimeError;
namespace err = base::err;

namespace {

// The value of a conversion, or the number of the error it raised.
struct Outcome {
  double value = 0;
  int error = 0;
  // Values are compared exactly, with no tolerance, so a result one unit off in the last place
  // fails. The exception is zero: -0.0 equals 0.0 here, which is why the sign of zero has a test
  // of its own.
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome. The hexadecimal form tells neighbouring doubles apart, which the default six decimal
// digits would print alike.
void PrintTo(const Outcome& o, std::ostream* os) {
  if (o.error != 0) {
    *os << "error " << o.error;
  } else {
    *os << std::hexfloat << o.value << std::defaultfloat << " (" << o.value << ")";
  }
}

// A conversion that raises gives {0, number} and one that returns gives {value, 0}. An exception
// of another type isn't caught here and fails the test.
Outcome convert(std::string_view text, Target target = Target::double_precision) {
  try {
    return {read_number(text, target).value, 0};
  } catch (const RuntimeError& e) {
    // This check doesn't stop the test, so the number is still returned and compared as well.
    EXPECT_EQ(e.kind, ErrorKind::numbered);
    return {0, e.number};
  }
}

Outcome value(double v) {
  return {v, 0};
}
Outcome error(int n) {
  return {0, n};
}

// The text is an owned string because some rows build theirs with with_zeros(), and GoogleTest
// keeps the parameters until the tests run.
struct Case {
  std::string text;
  Outcome expected;
};

// The expected outcome is left out, since a failed EXPECT_EQ prints both outcomes itself.
void PrintTo(const Case& c, std::ostream* os) {
  *os << ::vornel::test_text::short_text(c.text);
}

// prefix, then count zeros, then suffix.
std::string with_zeros(std::string_view prefix, std::size_t count, std::string_view suffix) {
  // with_zeros("0.", 400, "1E400") puts the digit 1 at the 401st place, so its value is 10^-401 *
  // 10^400 = 0.1.
  std::string text(prefix);
  text.append(count, '0');
  text.append(suffix);
  return text;
}

constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr double kSmallestDenormal = std::numeric_limits<double>::denorm_min();

class TextNumberDouble : public testing::TestWithParam<Case> {};

TEST_P(TextNumberDouble, ConvertsAsExpected) {
  EXPECT_EQ(convert(GetParam().text), GetParam().expected);
}

// Prefixed numbers of up to 16 bits are read as signed: &H8000 is 32768 - 65536 = -32768, while
// &H10000 no longer fits and stays 65536. The "&" suffix keeps &HFFFF at 65535. A "%" is judged
// before the range of a double, so 1E400% raises 13 and not the 6 that 1E309 raises.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TextNumberDouble,
    testing::Values(Case{"3abc", value(3)}, Case{" 3", value(3)}, Case{"3 4", value(34)},
                    Case{"-2", value(-2)}, Case{"- 2", value(-2)}, Case{"1 E 2", value(100)},
                    Case{"&H10", value(16)}, Case{"&h1f", value(31)}, Case{"&O17", value(15)},
                    Case{"&17", value(15)}, Case{"&HFFFF", value(-1)},
                    Case{"&H8000", value(-32768)}, Case{"&H10000", value(65536)},
                    Case{"&H-10", value(-16)}, Case{"&HFFFF&", value(65535)}, Case{"&H", value(0)},
                    Case{"&H 10", value(0)}, Case{"1e2", value(100)}, Case{"2D3", value(2000)},
                    Case{"1E", value(1)}, Case{"1E-2", value(0.01)}, Case{"", value(0)},
                    Case{"abc", value(0)}, Case{".", value(0)}, Case{"-0", value(0)},
                    Case{"1.5", value(1.5)}, Case{".5", value(0.5)}, Case{"1.2.3", value(1.2)},
                    Case{"5%", value(5)}, Case{"5!", value(5)}, Case{"40000&", value(40000)},
                    Case{"1.5%", error(13)}, Case{"40000%", error(13)}, Case{"%", error(13)},
                    Case{"1E400%", error(13)}, Case{"1E309", error(6)}, Case{"1E39", value(1e39)},
                    Case{"1E-50", value(1e-50)}));

// Blanks between digits are skipped, so the first row reads as 12.5E-1 = 1.25. The second sign of
// "- -2" ends the number before it has a digit. The row with 32760 zeros shows the exponent limit:
// its digit stands at place 32761, and 10^(32767 - 32761) is 1e6.
INSTANTIATE_TEST_SUITE_P(
    DecimalSyntax, TextNumberDouble,
    testing::Values(
        // Skippable characters anywhere inside, a carriage return included.
        Case{"\t\n 1 2 . 5 e - 1", value(1.25)}, Case{"1\r2", value(12)}, Case{"+ 7", value(7)},
        Case{"1E+ 3", value(1000)}, Case{"- -2", value(0)},
        // A second point ahead of any digit is used up; after a digit it ends the number.
        Case{"..5", value(0)}, Case{"0.0.5", value(0)}, Case{"00.0100", value(0.01)},
        Case{"0.000123", value(0.000123)}, Case{"123.456", value(123.456)},
        Case{"-1E+22", value(-1e22)}, Case{"D", value(0)},
        // The significant digits after the 18th are dropped, or counted before the point.
        Case{"1234567890123456789012", value(1234567890123456780000.0)},
        Case{"0.1234567890123456789", value(0.123456789012345678)},
        Case{"000000000000000000000000012", value(12)},
        // Exponents beyond the number's digits still come back to its size.
        Case{with_zeros("1", 400, "E-400"), value(1)},
        Case{with_zeros("0.", 400, "1E400"), value(0.1)}, Case{with_zeros("1", 400, ""), error(6)},
        Case{with_zeros("0.", 400, "1"), value(0)},
        // The exponent value stops at 32767.
        Case{"1E99999", error(6)}, Case{"0E99999", value(0)}, Case{"1E-99999", value(0)},
        Case{"1E32767", error(6)}, Case{"1E-32768", value(0)},
        Case{with_zeros("0.", 32760, "1E99999"), value(1e6)}, Case{"-1E-400", value(0)}));

// The 18th digit decides the rows at the upper boundary, so a reader that kept fewer digits would
// fail them. At the lower end, the texts ending in 28 and 27 lie on either side of half the
// smallest denormal: the first rounds up to it, the second down to zero.
INSTANTIATE_TEST_SUITE_P(DoubleRange, TextNumberDouble,
                         testing::Values(
                             // The boundary 2^1024 - 2^970 lies between these 18-digit neighbours.
                             Case{"1.79769313486231580E308", value(kLargestDouble)},
                             Case{"1.79769313486231581E308", error(6)},
                             Case{"-1.79769313486231580E308", value(-kLargestDouble)},
                             Case{"-1.79769313486231581E308", error(6)},
                             Case{"1.7976931348623157E308", value(kLargestDouble)},
                             // Denormals come back correctly rounded, with no error.
                             Case{"1E-320", value(1e-320)},
                             Case{"4.9406564584124654E-324", value(kSmallestDenormal)},
                             Case{"2.4703282292062328E-324", value(kSmallestDenormal)},
                             Case{"2.4703282292062327E-324", value(0)},
                             Case{"2.2250738585072011E-308", value(2.2250738585072011e-308)},
                             Case{"1E-330", value(0)}));

// Around the short paths: whole values up to 2^53 and just beyond, exact
// products, points and digits across eight characters, forms that need the
// reader of every form, and short decimals whose extended steps end one unit
// from the nearest double (which a quotient of doubles would give).
INSTANTIATE_TEST_SUITE_P(
    ShortPaths, TextNumberDouble,
    testing::Values(Case{"9007199254740991", value(9007199254740991.0)},
                    Case{"9007199254740993", value(0x1p53)}, Case{"25E3", value(25000)},
                    Case{"123456789012345E1", value(1234567890123450.0)},
                    Case{"1234567.5", value(1234567.5)}, Case{"12345678.5", value(12345678.5)},
                    Case{"-1234567.25", value(-1234567.25)},
                    Case{"0.0000000000000000012", value(1.2e-18)}, Case{"1E0002", value(100)},
                    Case{"40.910107", value(0x1.4747e62dc6e2ap+5)},
                    Case{"-0.024983", value(-0x1.99524bfd2e946p-6)},
                    Case{"0.164118", value(0x1.501d19157abb8p-3)},
                    Case{"0.012351", value(0x1.94b7b28954a7fp-7)}));

// A minus sign after the prefix turns off the signed reading: &HFFFF is -1, but &H-FFFF is -65535.
// In &40000000000 the last octal digit would bring the value to 2^32, so it's dropped and 4 * 8^9
// = 0x20000000 remains. With "&" the unsigned value counts, so &HFFFFFFFF& is out of range,
// although &HFFFFFFFF alone gives -1.
INSTANTIATE_TEST_SUITE_P(
    PrefixNumbers, TextNumberDouble,
    testing::Values(Case{"&O377", value(255)}, Case{"&o-1", value(-1)}, Case{"&8", value(0)},
                    Case{"&", value(0)}, Case{"&H+7fff", value(32767)},
                    Case{"&HFFFFFFFF", value(-1)}, Case{"&H80000000", value(-2147483648.0)},
                    Case{"&H7FFFFFFF&", value(2147483647)}, Case{"&H-8000", value(-32768)},
                    Case{"&H-FFFF", value(-65535)}, Case{"&H-0", value(0)},
                    // A digit that no longer fits in 32 bits ends the number.
                    Case{"&H123456789", value(0x12345678)}, Case{"&37777777777", value(-1)},
                    Case{"&40000000000", value(0x20000000)},
                    // Suffixes: "%" counts the 16-bit reading, "&" asks for the 32-bit range.
                    Case{"&HFFFF%", value(-1)}, Case{"&H8000%", value(-32768)},
                    Case{"&H-8000%", value(-32768)}, Case{"&H10000%", error(13)},
                    Case{"&H-8001%", error(13)}, Case{"&HFFFFFFFF%", error(13)},
                    Case{"&HFFFFFFFF&", error(13)}, Case{"&H80000000&", error(13)},
                    Case{"&H-80000000&", value(-2147483648.0)}, Case{"&H%", error(13)},
                    Case{"&&", error(13)}, Case{"&H10!", value(16)}, Case{"&H10 %", value(16)}));

// The integer suffixes "%" and "&" refuse a point or an exponent even when the value is whole, as
// in "1.&" and "1E2%", and they need at least one digit. Leading zeros don't count against the
// range. "!" and "#" leave the usual overflow, so 1E400! raises 6 where 1E400& raises 13.
INSTANTIATE_TEST_SUITE_P(Suffixes, TextNumberDouble,
                         testing::Values(Case{"5 %", value(5)}, Case{"-32768%", value(-32768)},
                                         Case{"32767%", value(32767)}, Case{"32768%", error(13)},
                                         Case{"-32769%", error(13)}, Case{"-0%", value(0)},
                                         Case{"2147483647&", value(2147483647)},
                                         Case{"-2147483648&", value(-2147483648.0)},
                                         Case{"2147483648&", error(13)},
                                         Case{"-2147483649&", error(13)},
                                         Case{"00000000000000000000000000005%", value(5)},
                                         Case{"1 2 3 4 5 6 7 8 9 0 1&", error(13)},
                                         Case{"1E2%", error(13)}, Case{"1.&", error(13)},
                                         Case{".%", error(13)}, Case{"E%", error(13)},
                                         Case{"1E400&", error(13)}, Case{"1E400!", error(6)},
                                         Case{"1E400#", error(6)}, Case{"1.5#", value(1.5)}));

TEST(TextNumber, ZeroIsPositiveWhateverTheSign) {
  for (const char* text : {"-0", "-", "-0.000", "-0E5"}) {
    // signbit is needed because -0.0 == 0.0 would let a negative zero pass.
    EXPECT_FALSE(std::signbit(number_value(text))) << text;
  }
}

TEST(TextNumber, A00hEndsTheText) {
  using namespace std::string_view_literals;
  // The sv literal carries its length, so the view goes on past the 00h; made from a plain pointer
  // it would end there and the test would prove nothing. An octal escape stops at the 9, which
  // isn't an octal digit.
  const std::string_view text = "12\099"sv;  // 1, 2, 00h, 9, 9
  EXPECT_EQ(number_value(text), 12);
  EXPECT_EQ(read_number(text, Target::double_precision).next, 2u);
  EXPECT_EQ(number_value("&H1\09"sv), 1);
  EXPECT_EQ(number_value(" \09"sv), 0);
}

// A blank before "%" belongs to a decimal number, so "5 %" is used up with its suffix, but after
// &H10 the "%" stays unread at index 5. A carriage return is passed over after plain digits, as in
// "12\r\n", but not after a suffix, as in "5%\rx". A lone exponent letter is consumed too: "1E"
// gives 2.
TEST(TextNumber, NextIsPastTheNumberItsSuffixAndFollowingBlanks) {
  const struct {
    std::string text;
    std::size_t next;
  } cases[] = {{"8 nodes", 2},   {"5% x", 3},   {"5 %\t\nx", 5}, {"1.2.3", 3}, {"&H10 x", 5},
               {"&H 10", 3},     {"&H10 %", 5}, {"12\r\n", 4},   {"12 ,3", 3}, {"", 0},
               {"  3  \t\n", 7}, {"..5", 2},    {"1E", 2},       {"abc", 0},   {"&HFFFF&x", 7},
               {"5%\rx", 2},     {"  x", 2},    {"1 E - 2 x", 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(read_number(c.text, Target::double_precision).next, c.next) << '"' << c.text << '"';
  }
}

class TextNumberSingle : public testing::TestWithParam<Case> {};

// Outcome holds a double, so the expected singles are widened: 0.1f differs from 0.1, and a result
// that was never rounded to single would fail.
TEST_P(TextNumberSingle, ConvertsAsExpected) {
  EXPECT_EQ(convert(GetParam().text, Target::single_precision), GetParam().expected);
}

constexpr double kLargestSingle = std::numeric_limits<float>::max();

// &H7FFFFFFF& is 2147483647, which needs 31 bits; a single has 24, so it rounds up to 2147483648.
// 7E-46 is just under half the smallest denormal single and becomes zero without an error.
INSTANTIATE_TEST_SUITE_P(
    SingleRange, TextNumberSingle,
    testing::Values(Case{"1E39", error(6)}, Case{"1E-50", value(0)}, Case{"0.1", value(0.1f)},
                    Case{"&H7FFFFFFF&", value(2147483648.0)},
                    Case{"3.4028235E+38", value(kLargestSingle)},
                    Case{"-3.4028235E+38", value(-kLargestSingle)},
                    Case{"3.402823567797336E+38", value(kLargestSingle)},
                    Case{"3.40282357E+38", error(6)},
                    // Its double is the midpoint above the largest single, which rounds up.
                    Case{"3.4028235677973366E+38", error(6)},
                    Case{"1.4E-45", value(std::numeric_limits<float>::denorm_min())},
                    Case{"7E-46", value(0)}, Case{"1E309", error(6)}, Case{"1.5%", error(13)}));

TEST(TextNumber, ToSingleRoundsToNearestAndRaisesOverflowBeyondTheLargestSingle) {
  // Halfway between the largest single, 2^128 - 2^104, and 2^128, the next value if the exponent
  // had no limit.
  const double midpoint = 0x1.ffffffp+127;  // 2^128 - 2^103
  EXPECT_EQ(to_single(std::nextafter(midpoint, 0.0)), std::numeric_limits<float>::max());
  EXPECT_EQ(to_single(1e-50), 0.0f);
  // -(1 + 2^-24) lies halfway between -1 and its neighbour -(1 + 2^-23); the even significand is
  // that of -1.
  EXPECT_EQ(to_single(-0x1.000001p0), -1.0f);  // a tie rounds to even
  for (double beyond : {midpoint, -midpoint, 1e39}) {
    try {
      to_single(beyond);
      // Reached only when nothing was raised; without it a missing overflow would pass unnoticed.
      ADD_FAILURE() << beyond;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, err::overflow);
    }
  }
}

}  // namespace
}  // namespace vornel::fields
