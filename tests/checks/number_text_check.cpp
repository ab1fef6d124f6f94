// Checks the printed form of single-precision numbers against a slower
// reference that works on the exact decimal expansion of each value: the
// expansion comes from big-integer arithmetic, the bias of just under half a
// unit is added as an exact decimal fraction, and the rounding to seven
// digits and the layout work on digit strings, step by step.
//
// The fast path scales in extended precision, so its sixteen digits may
// differ from the exact ones by one unit in the last place where the exact
// sum lies within a few 2^-64 of a rounding threshold. Such differences are
// counted and must stay inside that window; the printed form must match the
// reference built on the fast path's sixteen digits always, and the reference
// built on the exact digits unless an explained difference reaches it.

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

#include "fields/number_text.hpp"
#include "fields/number_text_digits.hpp"

namespace vornel {
namespace {

// ---- Exact decimal expansion ----------------------------------------------

// A natural number in base 2^32, lowest limb first.
class Natural {
 public:
  explicit Natural(std::uint32_t value) : limbs_{value} {}

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  // Multiplies by base^count, a few factors at a time.
  void multiply_by_power(std::uint32_t base, int count, std::uint32_t chunk, int chunk_count) {
    for (; count >= chunk_count; count -= chunk_count) multiply(chunk);
    for (; count > 0; --count) multiply(base);
  }

  std::string decimal() const {
    std::vector<std::uint32_t> rest = limbs_;
    std::string reversed;
    while (!(rest.size() == 1 && rest[0] == 0)) {
      std::uint64_t remainder = 0;
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        const std::uint64_t current = (remainder << 32) | *it;
        *it = static_cast<std::uint32_t>(current / 1'000'000'000);
        remainder = current % 1'000'000'000;
      }
      while (rest.size() > 1 && rest.back() == 0) rest.pop_back();
      for (int i = 0; i < 9; ++i, remainder /= 10)
        reversed += static_cast<char>('0' + remainder % 10);
    }
    while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
    return {reversed.rbegin(), reversed.rend()};
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// 0.digits × 10^exponent; the first digit is not 0.
struct Decimal {
  std::string digits;
  int exponent;
};

// The exact value of a positive finite single, m × 2^e with m odd, written
// out in decimal: m × 2^e for e >= 0, and m × 5^-e × 10^e otherwise.
Decimal exact_decimal(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  std::uint32_t mantissa = bits & 0x7F'FFFF;
  int exponent = -149;
  if (biased != 0) {
    mantissa |= 0x80'0000;
    exponent = biased - 150;
  }
  while (mantissa % 2 == 0) {
    mantissa /= 2;
    ++exponent;
  }
  Natural n(mantissa);
  if (exponent >= 0) {
    n.multiply_by_power(2, exponent, 1u << 31, 31);
    std::string digits = n.decimal();
    const int length = static_cast<int>(digits.size());
    return {std::move(digits), length};
  }
  n.multiply_by_power(5, -exponent, 1'220'703'125, 13);  // 5^13
  std::string digits = n.decimal();
  const int length = static_cast<int>(digits.size());
  return {std::move(digits), length + exponent};
}

// ---- The steps of the printed form, on exact decimals ----------------------

// 922 × 2^-64 as an exact decimal fraction: the 64 digits of 922 × 5^64.
std::string half_unit_fraction() {
  Natural n(922);
  n.multiply_by_power(5, 64, 1'220'703'125, 13);
  const std::string digits = n.decimal();
  return std::string(64 - digits.size(), '0') + digits;
}

// The sum of two decimal fractions (the digits after the point); returns
// whether it reaches 1, and leaves its fraction digits in sum.
bool add_fractions(std::string a, std::string b, std::string& sum) {
  const std::size_t length = std::max(a.size(), b.size());
  a.resize(length, '0');
  b.resize(length, '0');
  sum.assign(length, '0');
  int carry = 0;
  for (std::size_t i = length; i-- > 0;) {
    const int digit = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  return carry != 0;
}

struct Sixteen {
  std::string digits;  // exactly sixteen
  int exponent;        // the magnitude is 0.digits × 10^exponent
  std::string beyond;  // the digits of the sum after the sixteenth
};

// The exact value plus 922 × 2^-64, cut after sixteen digits; a sum that
// reaches 1 takes the value times 0.1 instead.
Sixteen sixteen_exact(const Decimal& value, const std::string& half_unit) {
  std::string sum;
  std::string fraction = value.digits;
  int exponent = value.exponent;
  if (add_fractions(fraction, half_unit, sum)) {
    fraction.insert(fraction.begin(), '0');
    ++exponent;
    add_fractions(fraction, half_unit, sum);
  }
  return {sum.substr(0, 16), exponent, sum.substr(16)};
}

// Digits with the magnitude digits × 10^k.
struct DigitString {
  std::string digits;
  int k;
};

void drop_trailing_zeros(DigitString& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.k;
  }
}

DigitString seven_digits_reference(const std::string& sixteen, int exponent) {
  DigitString d{sixteen, exponent - static_cast<int>(sixteen.size())};
  drop_trailing_zeros(d);
  if (d.digits.size() > 7) {
    const bool round_up = d.digits[7] >= '5';
    d.k += static_cast<int>(d.digits.size()) - 7;
    d.digits.resize(7);
    while (round_up) {
      if (d.digits.empty()) {
        d.digits.assign(1, '1');
        break;
      }
      if (d.digits.back() != '9') {
        ++d.digits.back();
        break;
      }
      d.digits.pop_back();
      ++d.k;
    }
  }
  drop_trailing_zeros(d);
  return d;
}

std::string layout_reference(const DigitString& d) {
  const int n = static_cast<int>(d.digits.size());
  const int k = d.k;
  std::string body;
  if (std::abs(k) > 7 || k + n > 7) {
    const int x = k + n - 1;
    body += d.digits[0];
    if (n > 1) body.append(1, '.').append(d.digits, 1);
    body += x < 0 ? "E-" : "E+";
    body += static_cast<char>('0' + std::abs(x) / 10);
    body += static_cast<char>('0' + std::abs(x) % 10);
  } else if (k + n <= 0) {
    body.append(1, '.').append(-(k + n), '0').append(d.digits);
  } else {
    body.append(d.digits, 0, std::min(n, k + n)).append(std::max(0, k), '0');
    if (n > k + n) body.append(1, '.').append(d.digits, k + n);
  }
  return body;
}

std::string body_from(const std::string& sixteen, int exponent) {
  return layout_reference(seven_digits_reference(sixteen, exponent));
}

// ---- Comparing -------------------------------------------------------------

// How near the exact sum lies to a sixteen-digit rounding threshold, in units
// of 2^-64 of the scaled value: the digits beyond the sixteenth read as a
// fraction g of a unit, one unit being 10^-16 = 2^48 / 5^16 × 2^-64.
double distance_to_threshold(const std::string& beyond) {
  const double g = std::stod("0." + beyond.substr(0, 18) + "0");
  return std::min(g, 1 - g) * 0x1p48 / 152'587'890'625.0;
}

// How far the fast path's fraction can stray from the exact scaled value s,
// in units of 2^-64: the rounded power of ten and the rounded product give at
// most 1.5 for s below 1 (less after the extra factor 0.1), and cutting the
// fraction below 2^-64 takes up to 1 more off.
constexpr double kWindow = 2.5;

// The fast path's sixteen digits: the integer parts of sixteen successive
// multiplications of its binary fraction by ten.
std::string digits_of_fraction(std::uint64_t fraction) {
  std::string digits;
  for (int i = 0; i < 16; ++i) {
    // fraction × 10 = digit × 2^64 + the next fraction, in 32-bit halves.
    const std::uint64_t low = (fraction & 0xFFFF'FFFF) * 10;
    const std::uint64_t high = (fraction >> 32) * 10 + (low >> 32);
    digits += static_cast<char>('0' + (high >> 32));
    fraction = (high << 32) | (low & 0xFFFF'FFFF);
  }
  return digits;
}

// Whether two sixteen-digit readings are neighbours: one unit apart in the
// last place, 0.9999999999999999 × 10^d next to 0.1000000000000000 × 10^(d+1)
// included.
bool one_unit_apart(const std::string& a_text, int a_exponent, const std::string& b_text,
                    int b_exponent) {
  constexpr std::uint64_t kLowest = 1'000'000'000'000'000;
  constexpr std::uint64_t kHighest = 9'999'999'999'999'999;
  const std::uint64_t a = std::stoull(a_text);
  const std::uint64_t b = std::stoull(b_text);
  if (a_exponent == b_exponent) return a + 1 == b || b + 1 == a;
  if (a_exponent + 1 == b_exponent) return a == kHighest && b == kLowest;
  if (b_exponent + 1 == a_exponent) return b == kHighest && a == kLowest;
  return false;
}

struct Tally {
  std::uint64_t values = 0;
  std::uint64_t sixteen_differences = 0;
  std::uint64_t of_which_ties = 0;  // exact expansion of 17 digits ending in 5
  std::uint64_t printed_differences_from_exact = 0;
  std::uint64_t unexplained = 0;
  double widest_distance = 0;
  std::vector<std::string> examples;
  std::vector<std::string> failures;
};

void note(std::vector<std::string>& list, const std::string& text) {
  if (list.size() < 8) list.push_back(text);
}

std::string describe(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08x)", value, std::bit_cast<std::uint32_t>(value));
  return text;
}

// Compares the fast path's sixteen digits with the exact ones; a difference
// is explained when they are neighbours and the exact sum lies inside the
// window around the threshold between them.
void compare_sixteen(float magnitude, const Decimal& value, const Sixteen& exact,
                     const std::string& fast_digits, int fast_exponent, Tally& tally) {
  if (fast_digits == exact.digits && fast_exponent == exact.exponent) return;
  ++tally.sixteen_differences;
  if (value.digits.size() == 17 && value.digits.back() == '5') ++tally.of_which_ties;
  const double distance = distance_to_threshold(exact.beyond);
  tally.widest_distance = std::max(tally.widest_distance, distance);
  const std::string text = describe(magnitude) + ": " + fast_digits + " vs exact " + exact.digits;
  if (one_unit_apart(fast_digits, fast_exponent, exact.digits, exact.exponent) &&
      distance <= kWindow) {
    note(tally.examples, text + ", " + std::to_string(distance) + " x 2^-64 from the threshold");
  } else {
    ++tally.unexplained;
    note(tally.failures, text);
  }
}

// Checks value and, when asked, its negation.
void check(float value, bool both_signs, const std::string& half_unit, Tally& tally) {
  const float magnitude = std::fabs(value);
  std::string exact_body = "0";
  std::string fast_body = "0";
  if (magnitude != 0) {
    const Decimal decimal = exact_decimal(magnitude);
    const Sixteen exact = sixteen_exact(decimal, half_unit);
    const auto fast = number_text::sixteen_digits(magnitude);
    const std::string fast_digits = digits_of_fraction(fast.fraction);
    if (fast_digits[0] == '0') {
      ++tally.unexplained;
      note(tally.failures, describe(value) + ": sixteen digits with a leading zero");
      return;
    }
    compare_sixteen(magnitude, decimal, exact, fast_digits, fast.exponent, tally);
    exact_body = body_from(exact.digits, exact.exponent);
    fast_body = body_from(fast_digits, fast.exponent);
  }
  for (const float signed_value : {value, -value}) {
    const std::string sign = std::signbit(signed_value) && magnitude != 0 ? "-" : " ";
    const std::string printed = printed_form(signed_value);
    ++tally.values;
    if (printed != sign + fast_body + " ") {
      ++tally.unexplained;
      note(tally.failures, describe(signed_value) + ": \"" + printed + "\" vs reference \"" + sign +
                               fast_body + " \"");
    }
    if (printed != sign + exact_body + " ") ++tally.printed_differences_from_exact;
    if (!both_signs) break;
  }
}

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
}  // namespace vornel
