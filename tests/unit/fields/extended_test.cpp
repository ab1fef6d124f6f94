#include "fields/extended.hpp"

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>

#include <gtest/gtest.h>

#include "fields/wide_product.hpp"

namespace vornel::fields {

void PrintTo(const Extended& x, std::ostream* os) {
  *os << (x.negative() ? '-' : '+') << std::hex << x.exponent() << ':' << x.mantissa() << std::dec;
}

namespace {

constexpr std::uint64_t kLeading = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint16_t kOne = Extended::kBias;  // the exponent of 1 to 2
constexpr Extended kInfinity{Extended::kInfiniteExponent, kLeading};

// ---- The full product ----

TEST(WideProduct, PortableFormGivesTheFullProduct) {
  struct Case {
    std::uint64_t a, b;
    Wide product;
  };
  for (const Case& c : {
           Case{0, kAllOnes, {0, 0}},
           Case{kAllOnes, kAllOnes, {kAllOnes - 1, 1}},
           Case{std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},
           Case{0xFFFF'FFFF, 0xFFFF'FFFF, {0, 0xFFFF'FFFE'0000'0001}},
           Case{0x1234'5678'9ABC'DEF0,
                0x0FED'CBA9'8765'4321,
                {0x0121'FA00'AD77'D742, 0x2236'D88F'E561'8CF0}},
       }) {
    EXPECT_EQ(portable_product(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(portable_product(c.b, c.a), c.product) << c.b << " * " << c.a;
  }
}

// Where the compiler has a 128-bit type the two forms differ in code; they
// must not in result.
TEST(WideProduct, BothFormsAgree) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100'000; ++i) {
    const std::uint64_t a = random() >> (i % 64), b = random() >> (i / 64 % 64);
    ASSERT_EQ(portable_product(a, b), wide_product(a, b)) << a << " * " << b;
  }
}

// ---- Conversions ----

TEST(Extended, IntegersAreExact) {
  EXPECT_EQ(Extended::from_integer(0), Extended{});
  EXPECT_EQ(Extended::from_integer(1), (Extended{kOne, kLeading}));
  EXPECT_EQ(Extended::from_integer(10), (Extended{kOne + 3, 0xA000'0000'0000'0000}));
  EXPECT_EQ(Extended::from_integer(kAllOnes), (Extended{kOne + 63, kAllOnes}));
}

TEST(Extended, DoublesAreExact) {
  constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(Extended::from_double(0.0), Extended{});
  EXPECT_EQ(Extended::from_double(-0.0), (Extended{0, 0, true}));
  EXPECT_EQ(Extended::from_double(-1.5), (Extended{kOne, 0xC000'0000'0000'0000, true}));
  EXPECT_EQ(Extended::from_double(kDenormMin), (Extended{kOne - 1074, kLeading}));
  EXPECT_EQ(Extended::from_double(3 * kDenormMin), (Extended{kOne - 1073, 0xC000'0000'0000'0000}));
  EXPECT_EQ(Extended::from_double(std::numeric_limits<double>::max()),
            (Extended{kOne + 1023, kAllOnes << 11}));
  std::mt19937_64 random(11);
  for (int i = 0; i < 10'000; ++i) {
    const std::uint64_t bits = random() >> (i % 2 == 0 ? 12 : 0);  // denormals half the time
    const double d = std::bit_cast<double>(bits);
    if (d != d || d - d != 0) continue;  // not finite
    ASSERT_EQ(std::bit_cast<std::uint64_t>(Extended::from_double(d).to_double()), bits);
  }
}

struct ToDouble {
  Extended value;
  double expected;
};

void PrintTo(const ToDouble& c, std::ostream* os) {
  PrintTo(c.value, os);
  *os << " -> " << c.expected;
}

class ExtendedToDouble : public ::testing::TestWithParam<ToDouble> {};

TEST_P(ExtendedToDouble, RoundsToNearestEven) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(GetParam().value.to_double()),
            std::bit_cast<std::uint64_t>(GetParam().expected));
}

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedToDouble,
    ::testing::Values(
        ToDouble{{}, 0.0}, ToDouble{{0, 0, true}, -0.0}, ToDouble{{kOne, kLeading, true}, -1.0},
        // Halfway between 1 and the next double: to the even 1; the next
        // halfway up to the even 1 + 2^-51; just above a half: up.
        ToDouble{{kOne, kLeading | 0x400}, 1.0}, ToDouble{{kOne, kLeading | 0xC00}, 1.0 + 0x1p-51},
        ToDouble{{kOne, kLeading | 0x401}, 1.0 + 0x1p-52}, ToDouble{{kOne, kLeading | 0x3FF}, 1.0},
        // A carry into the next exponent.
        ToDouble{{kOne, kAllOnes}, 2.0},
        // The largest double, and the boundary 2^1024 - 2^970 from which on
        // the value is infinite.
        ToDouble{{kOne + 1023, kAllOnes << 11}, kMax},
        ToDouble{{kOne + 1023, (kAllOnes << 10) - 1}, kMax},
        ToDouble{{kOne + 1023, kAllOnes << 10}, kInf},
        ToDouble{{kOne + 1024, kLeading, true}, -kInf}, ToDouble{kInfinity, kInf},
        // Denormals: rounded at 2^-1074, up to the smallest normal, or to 0.
        ToDouble{{kOne - 1022, kLeading}, kMinNormal},
        ToDouble{{kOne - 1023, kAllOnes}, kMinNormal},
        ToDouble{{kOne - 1074, 0xC000'0000'0000'0000}, 2 * kDenormMin},
        ToDouble{{kOne - 1073, 0xA000'0000'0000'0000}, 2 * kDenormMin},  // 2.5: to even
        ToDouble{{kOne - 1075, kLeading}, 0.0},                          // a half: to even
        ToDouble{{kOne - 1075, kLeading + 1}, kDenormMin}, ToDouble{{kOne - 1076, kAllOnes}, 0.0},
        ToDouble{{0, 1}, 0.0}));

// ---- Products ----

struct Product {
  Extended a, b, expected;
};

void PrintTo(const Product& c, std::ostream* os) {
  PrintTo(c.a, os);
  *os << " * ";
  PrintTo(c.b, os);
  *os << " -> ";
  PrintTo(c.expected, os);
}

class ExtendedProduct : public ::testing::TestWithParam<Product> {};

TEST_P(ExtendedProduct, RoundsToNearestEven) {
  EXPECT_EQ(GetParam().a * GetParam().b, GetParam().expected);
  EXPECT_EQ(GetParam().b * GetParam().a, GetParam().expected);
}

constexpr Extended kOneAndAHalf{kOne, 0xC000'0000'0000'0000};
constexpr Extended kHalf{kOne - 1, kLeading};

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedProduct,
    ::testing::Values(
        Product{{kOne, kLeading}, {kOne, kLeading}, {kOne, kLeading}},
        Product{{kOne + 1, kLeading, true},
                {kOne + 1, 0xC000'0000'0000'0000},
                {kOne + 2, kOneAndAHalf.mantissa(), true}},
        Product{{}, {kOne, kLeading, true}, {0, 0, true}},
        // 1.5 × (1 + 2^-63) lies halfway between two mantissas: to the even
        // one above; 1.5 × (1 + 3 × 2^-63) halfway: to the even one below.
        Product{kOneAndAHalf, {kOne, kLeading + 1}, {kOne, 0xC000'0000'0000'0002}},
        Product{kOneAndAHalf, {kOne, kLeading + 3}, {kOne, 0xC000'0000'0000'0004}},
        // The same where the product of the mantissas reaches bit 127:
        // 1.5 × (1.5 + 2^-62) and 1.5 × (1.5 + 3 × 2^-62).
        Product{kOneAndAHalf, {kOne, 0xC000'0000'0000'0002}, {kOne + 1, 0x9000'0000'0000'0002}},
        Product{kOneAndAHalf, {kOne, 0xC000'0000'0000'0006}, {kOne + 1, 0x9000'0000'0000'0004}},
        // Just below a half and just above one.
        Product{{kOne, kLeading + 1}, {kOne, kLeading + 1}, {kOne, kLeading + 2}},
        Product{{kOne, kAllOnes}, {kOne, kAllOnes}, {kOne + 1, kAllOnes - 1}},
        // (1 + 2^-33)(2 - 2^-32) = 2 - 2^-65: the rounding carries into the
        // next exponent.
        Product{{kOne, 0x8000'0000'4000'0000}, {kOne, 0xFFFF'FFFF'8000'0000}, {kOne + 1, kLeading}},
        // Overflow to infinity, and the largest value kept.
        Product{{0x7FFE, kAllOnes}, {kOne + 1, kLeading}, kInfinity},
        Product{{0x7FFE, kAllOnes, true},
                {kOne, kAllOnes},
                {Extended::kInfiniteExponent, kLeading, true}},
        Product{{0x7FFE, kAllOnes}, {kOne, kLeading}, {0x7FFE, kAllOnes}},
        // Into the denormals, exactly and rounded once at 2^-16445.
        Product{{1, kLeading}, kHalf, {0, kLeading >> 1}},
        Product{{0, 1}, kHalf, {}},                                  // a half: to even 0
        Product{{0, 1}, {kOne - 1, 0xC000'0000'0000'0000}, {0, 1}},  // 0.75: up
        Product{{0, 3}, kHalf, {0, 2}},                              // 1.5: to even 2
        Product{{0, 5}, kHalf, {0, 2}},                              // 2.5: to even 2
        Product{{0, 1}, {0, 1}, {}},
        // Up from the largest denormal to the smallest normal.
        Product{{0, kLeading - 1}, {kOne, kLeading + 1}, {1, kLeading}},
        // A denormal operand scaled back into the normal range.
        Product{{0, 1}, {kOne + 16000, kLeading}, {kOne - 445, kLeading}}));

}  // namespace
}  // namespace vornel::fields
