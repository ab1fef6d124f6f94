// Checks the printed form of single-precision numbers against the slower
// reference of number_text_reference.hpp, which works on the exact decimal
// expansion of each value, over every integer up to 2^24, random singles,
// the neighbourhoods of the powers of ten and the extremes, and every single
// next to a seven-digit rounding boundary.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "checks/number_text_reference.hpp"
#include "fields/number_text.hpp"
#include "fields/number_text_digits.hpp"

namespace vornel::fields {
namespace {

using namespace number_text_reference;

void report(const char* what, const Tally& tally) {
  std::printf(
      "%s: %llu values; sixteen digits differ from exact decimals for %llu (%llu of them exact "
      "ties at the 17th digit; widest %.3f x 2^-64 from a threshold); printed forms differ from "
      "exact decimals for %llu; unexplained %llu\n",
      what, static_cast<unsigned long long>(tally.values),
      static_cast<unsigned long long>(tally.sixteen_differences),
      static_cast<unsigned long long>(tally.of_which_ties), tally.widest_distance,
      static_cast<unsigned long long>(tally.printed_differences_from_exact),
      static_cast<unsigned long long>(tally.unexplained));
  for (const auto& e : tally.examples) std::printf("  e.g. %s\n", e.c_str());
  for (const auto& f : tally.failures) ADD_FAILURE() << f;
  EXPECT_EQ(tally.unexplained, 0u);
  EXPECT_EQ(tally.printed_differences_from_exact, 0u);
}

TEST(NumberTextCheck, EveryIntegerUpToTwoToThe24) {
  const std::string half_unit = half_unit_fraction();
  Tally tally;
  for (std::uint32_t i = 0; i <= (1u << 24); ++i) {
    check(static_cast<float>(i), true, half_unit, tally);
  }
  report("integers", tally);
}

TEST(NumberTextCheck, RandomSinglesOfEveryExponent) {
  const std::string half_unit = half_unit_fraction();
  Tally tally;
  std::mt19937 random(20240521);
  for (int count = 0; count < 4'000'000;) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    check(value, false, half_unit, tally);
    ++count;
  }
  report("random singles", tally);
}

// Around every power of ten the exponent and the carries change; around the
// ends of the range the denormals start and the largest value stands.
TEST(NumberTextCheck, NeighbourhoodsOfPowersOfTenAndExtremes) {
  const std::string half_unit = half_unit_fraction();
  Tally tally;
  std::vector<float> centres = {std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::max()};
  for (int p = -45; p <= 38; ++p) centres.push_back(static_cast<float>(std::pow(10.0L, p)));
  for (const float centre : centres) {
    const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(centre));
    for (std::int64_t b = std::max<std::int64_t>(0, bits - 64); b <= bits + 64; ++b) {
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(b));
      if (std::isfinite(value)) check(value, true, half_unit, tally);
    }
  }
  report("neighbourhoods", tally);
}

// Whether the fast path's sixteen digits end within two units of 500000000
// in their last nine places: the fraction left after the seventh digit,
// fraction × 10^7 mod 2^64, lies within two units (2^64 / 10^9 each) of 2^63.
bool next_to_rounding_boundary(std::uint64_t fraction) {
  constexpr std::uint64_t kUnit = 18'446'744'074;  // 2^64 / 10^9, rounded up
  constexpr std::uint64_t kLow = (std::uint64_t{1} << 63) - 2 * kUnit;
  const std::uint64_t after_seventh = fraction * 10'000'000;  // modulo 2^64
  return after_seventh - kLow <= 4 * kUnit;
}

// A printed form can differ from the exact reading only where the sixteen
// digits, one unit either way, straddle the seven-digit rounding boundary
// ...4999999999 / ...5000000000. Every finite positive single is read here
// and those next to the boundary are checked in full, both signs.
TEST(NumberTextCheck, EverySingleNextToASevenDigitRoundingBoundary) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::vector<std::uint32_t>> found(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([t, threads, &found] {
      constexpr std::uint32_t kInfinity = 0x7F80'0000;
      for (std::uint32_t bits = 1 + t; bits < kInfinity; bits += threads) {
        const auto sixteen = number_text::sixteen_digits(std::bit_cast<float>(bits));
        if (next_to_rounding_boundary(sixteen.fraction)) found[t].push_back(bits);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  const std::string half_unit = half_unit_fraction();
  Tally tally;
  for (const auto& list : found) {
    for (const std::uint32_t bits : list) check(std::bit_cast<float>(bits), true, half_unit, tally);
  }
  report("singles next to a seven-digit rounding boundary", tally);
}

}  // namespace
}  // namespace vornel::fields
