// The software extended type against the x87 FPU, bit for bit, where long
// double is the FPU's format. The number of random operations compared is
// 10 million unless VORNEL_X87_OPERATIONS gives another:
//   VORNEL_X87_OPERATIONS=200000000 build/release/tests/vornel_checks --gtest_filter='X87Check.*'

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "checks/x87_reference.hpp"
#include "fields/extended.hpp"
#include "fields/powers_of_ten.hpp"

namespace vornel::fields {
namespace {

using namespace x87_reference;

#if VORNEL_HOST_HAS_X87

void report(const char* what, const Tally& tally) {
  std::printf("x87 check, %s: %llu operations, %llu differences\n", what,
              static_cast<unsigned long long>(tally.operations),
              static_cast<unsigned long long>(tally.differences));
  for (const std::string& e : tally.examples) ADD_FAILURE() << e;
  EXPECT_EQ(tally.differences, 0u);
  ::testing::Test::RecordProperty("operations", std::to_string(tally.operations));
}

std::uint64_t operations_asked() {
  const char* text = std::getenv("VORNEL_X87_OPERATIONS");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 10'000'000;
}

TEST(X87Check, RandomOperationsGiveTheFpuBits) {
  const std::uint64_t asked = operations_asked();
  Operands operands(20250314);
  Tally tally;
  while (tally.operations < asked) compare_round(operands, tally);
  report("random operands", tally);
}

// Every value here with every other: the ends of each range, the denormals'
// edges, values at and next to 1, all the powers of ten of the tables.
std::vector<Extended> edge_values() {
  constexpr std::uint64_t kLeading = std::uint64_t{1} << 63;
  constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
  std::vector<Extended> values = {
      {0, 0},
      {0, 1},
      {0, 2},
      {0, 3},
      {0, kLeading - 1},
      {0, kLeading >> 1},
      {1, kLeading},
      {1, kAllOnes},
      {2, kLeading},
      {Extended::kBias, kLeading},
      {Extended::kBias, kLeading + 1},
      {Extended::kBias, kAllOnes},
      {Extended::kBias - 1, kAllOnes},
      {Extended::kBias, kLeading | kLeading >> 1},
      {0x7FFE, kLeading},
      {0x7FFE, kAllOnes},
      {0x7FFD, kAllOnes},
      {Extended::kBias - 1022, kLeading},        // the smallest normal double
      {Extended::kBias - 1074, kLeading},        // the smallest denormal double
      {Extended::kBias + 1023, kAllOnes << 11},  // the largest double
      {Extended::kBias + 1023, kAllOnes << 10},  // halfway above it
  };
  for (const auto* t : {&kPositivePowersOfTen, &kNegativePowersOfTen}) {
    values.insert(values.end(), t->units.begin(), t->units.end());
    values.insert(values.end(), t->eights.begin() + 1, t->eights.end());
    values.insert(values.end(), t->sixty_fours.begin() + 1, t->sixty_fours.end());
  }
  values.insert(values.end(), kPrintingPowersOfTen.begin(), kPrintingPowersOfTen.end());
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back({values[i].exponent(), values[i].mantissa(), true});
  }
  return values;
}

TEST(X87Check, EdgeValuesGiveTheFpuBits) {
  const std::vector<Extended> values = edge_values();
  Tally tally;
  for (const Extended a : values) {
    for (const Extended b : values) compare_product(a, b, tally);
    compare_to_double(a, tally);
  }
  for (const double d : {0.0, -0.0, 1.0, std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(), 0.1}) {
    compare_from_double(d, tally);
  }
  for (const std::uint64_t n :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 63, ~std::uint64_t{0}}) {
    compare_from_integer(n, tally);
  }
  report("edge values", tally);
}

// The scaling of the text conversion, step for step on the FPU: every
// exponent with mantissas of every length.
TEST(X87Check, ScalingByPowersOfTenGivesTheFpuBits) {
  std::mt19937_64 random(20250315);
  Tally tally;
  for (int e = kLowestTenExponent; e <= kHighestTenExponent; ++e) {
    const PowerOfTenTable& t = e < 0 ? kNegativePowersOfTen : kPositivePowersOfTen;
    const unsigned magnitude = e < 0 ? -e : e;
    for (int i = 0; i < 300; ++i) {
      const std::uint64_t mantissa = (random() >> 1) >> (i % 63);
      long double fpu = static_cast<long double>(mantissa);
      fpu *= as_long_double(t.units[magnitude % 8]);
      fpu *= as_long_double(t.eights[magnitude / 8 % 8]);
      fpu *= as_long_double(t.sixty_fours[magnitude / 64]);
      const Extended ours = scale_by_power_of_ten(mantissa, e);
      count(tally, ours == from_long_double(fpu), [&] {
        return std::to_string(mantissa) + "e" + std::to_string(e) + ": " + shown(ours) +
               " against the FPU's " + shown(from_long_double(fpu));
      });
      compare_to_double(ours, tally);
    }
  }
  report("scaling", tally);
}

#else

TEST(X87Check, RandomOperationsGiveTheFpuBits) {
  GTEST_SKIP() << "long double is not the x87 format on this host";
}

#endif

}  // namespace
}  // namespace vornel::fields
