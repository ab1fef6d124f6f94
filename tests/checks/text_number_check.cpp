// Independent checks of the decimal conversion over millions of random texts:
// against the C library's correctly rounded strtod, and against the same
// extended-precision steps carried out a second way with exact integers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/runtime_error.hpp"
#include "checks/text_number_reference.hpp"
#include "fields/powers_of_ten.hpp"
#include "fields/text_number.hpp"

namespace vornel::fields {

using base::RuntimeError;
namespace err = base::err;

namespace {

using namespace text_number_reference;

// ---- The power tables ----

// Whether m * 2^e is 10^k (or 10^-k) rounded to nearest even.
bool is_correctly_rounded(Binary x, int k, bool negative) {
  // Compare 4 * 10^±k with (4m ± 2) * 2^e, or (4m - 1) * 2^e below a power
  // of two, where the gap to the next lower value halves; everything scaled
  // by 10^k and a power of two into exact integers.
  const Natural ten = Natural::power_of_ten(k);
  const int e = x.exponent;
  auto scaled = [&](const Natural& c) {  // c * 2^e, scaled like target
    Natural n = c.shifted_left(std::max(e, 0));
    return negative ? n * ten : n;
  };
  const Natural target = (negative ? Natural(4) : Natural(4) * ten).shifted_left(std::max(-e, 0));
  // 4m - 2 or 4m - 1 as 4(m - 1) + 2 or + 3, and 4m + 2.
  const Natural below = Natural(x.mantissa - 1).shifted_left(2);
  const Natural low = scaled(below + Natural(x.mantissa == std::uint64_t{1} << 63 ? 3 : 2));
  const Natural high = scaled(Natural(x.mantissa).shifted_left(2) + Natural(2));
  const bool even = (x.mantissa & 1) == 0;
  return even ? (low <= target && target <= high) : (low < target && target < high);
}

// 10^power as a table holds it.
struct Factor {
  Extended value;
  int power;
};

std::vector<Factor> table_entries(const PowerOfTenTable& t, int sign) {
  std::vector<Factor> entries;
  for (int d = 0; d <= 7; ++d) entries.push_back({t.units[d], sign * d});
  for (int d = 0; d <= 7; ++d) entries.push_back({t.eights[d], sign * 8 * d});
  for (int d = 0; d <= 5; ++d) entries.push_back({t.sixty_fours[d], sign * 64 * d});
  return entries;
}

TEST(TextNumberCheck, PowerTablesHoldTheCorrectlyRoundedPowers) {
  std::vector<Factor> entries = table_entries(kPositivePowersOfTen, 1);
  for (const Factor& f : table_entries(kNegativePowersOfTen, -1)) entries.push_back(f);
  for (int p = kLowestPrintingPower; p <= kHighestPrintingPower; ++p) {
    entries.push_back({kPrintingPowersOfTen[p - kLowestPrintingPower], p});
  }
  for (const Factor& f : entries) {
    // Positive and normal, as the steps take them.
    EXPECT_FALSE(f.value.negative()) << "10^" << f.power;
    EXPECT_NE(f.value.mantissa() >> 63, 0u) << "10^" << f.power;
    EXPECT_TRUE(is_correctly_rounded(bits_of(f.value), std::abs(f.power), f.power < 0))
        << "10^" << f.power;
  }
  // The table must reach the lowest exponent: 346 is octal 532.
  EXPECT_EQ(kLowestTenExponent, -346);
  EXPECT_EQ(kHighestTenExponent, 314);
}

// ---- Random decimal texts ----

// A decimal number digits * 10^scale, written out as text; digits has count
// digits, the first of them nonzero.
struct Sample {
  bool negative = false;
  std::uint64_t digits = 0;
  int count = 0;
  int scale = 0;
  std::string text;
};

class SampleMaker {
 public:
  explicit SampleMaker(std::uint64_t seed) : random_(seed) {}

  Sample next() {
    Sample s;
    s.negative = pick(0, 1) == 1;
    if (pick(0, 9) == 0) {
      boundary_digits(s);
    } else {
      s.count = pick(1, 18);
      s.digits = pick(1, 9);
      for (int i = 1; i < s.count; ++i) s.digits = s.digits * 10 + pick(0, 9);
      s.scale = pick(-345, 312) - (s.count - 1);  // the magnitude's decimal exponent, spread
    }
    write(s);
    return s;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // 18 digits close to the largest double, or any near the smallest normal
  // and the smallest denormal.
  void boundary_digits(Sample& s) {
    s.count = 18;
    s.digits = std::uniform_int_distribution<std::uint64_t>(100000000000000000,
                                                            999999999999999999)(random_);
    switch (pick(0, 2)) {
      case 0:
        s.digits = 179769313486231570 + pick(0, 20);
        s.scale = 291;
        break;
      case 1:
        s.scale = -308 - 17 - pick(0, 1);
        break;
      default:
        s.scale = -324 - 17 - pick(0, 1);
        break;
    }
  }

  // Either with an exponent and the point anywhere among the digits, or, for
  // modest scales, in plain positional form.
  void write(Sample& s) {
    const std::string digits = std::to_string(s.digits);
    std::string& text = s.text;
    if (s.negative) {
      text.push_back('-');
    } else if (pick(0, 3) == 0) {
      text.push_back('+');
    }
    if (std::abs(s.scale) <= 30 && pick(0, 3) == 0) {
      if (s.scale >= 0) {
        text.append(digits).append(s.scale, '0');
      } else if (-s.scale <= s.count) {
        const int point = s.count + s.scale;
        text.append(digits, 0, point).append(1, '.').append(digits, point);
      } else {
        text.append(1, '0').append(1, '.').append(-s.scale - s.count, '0').append(digits);
      }
      return;
    }
    const int point = pick(0, s.count);
    text.append(digits, 0, point);
    if (point < s.count) text.append(1, '.').append(digits, point);
    text.append(1, pick(0, 1) ? 'E' : 'e').append(std::to_string(s.scale + s.count - point));
  }

  std::mt19937_64 random_;
};

// The conversion's double, or infinity where it raised error 6.
double converted(const std::string& text) {
  try {
    return number_value(text);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, err::overflow) << text;
    return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  }
}

// Distance in units in the last place between two doubles of the same sign;
// infinity counts as one place beyond the largest double.
std::uint64_t ulps_apart(double a, double b) {
  const auto x = std::bit_cast<std::uint64_t>(std::fabs(a));
  const auto y = std::bit_cast<std::uint64_t>(std::fabs(b));
  return x > y ? x - y : y - x;
}

TEST(TextNumberCheck, RandomTextsAreWithinOneUlpAndFollowTheExactSteps) {
  constexpr int kSamples = 3'000'000;
  SampleMaker maker(20240607);
  int one_ulp = 0;
  int overflows = 0;
  int failures = 0;
  for (int i = 0; i < kSamples && failures < 20; ++i) {
    const Sample s = maker.next();
    const double ours = converted(s.text);
    const double correct = std::strtod(s.text.c_str(), nullptr);
    const bool same_sign = std::signbit(ours) == std::signbit(correct);
    const std::uint64_t apart = ulps_apart(ours, correct);
    one_ulp += apart == 1;
    if (!same_sign || apart > 1) {
      ADD_FAILURE() << s.text << ": " << ours << " against " << correct;
      ++failures;
    }

    // The same value through exact integer steps, from the sample's own
    // mantissa and exponent.
    std::uint64_t mantissa = s.digits;
    for (int i = s.count; i < 18; ++i) mantissa *= 10;
    const int exponent =
        std::clamp(s.scale + s.count - 18, kLowestTenExponent, kHighestTenExponent);
    const Binary steps = reference_scale(mantissa, exponent);
    if (bits_of(scale_by_power_of_ten(mantissa, exponent)) != steps) {
      ADD_FAILURE() << s.text << ": extended steps differ";
      ++failures;
    }
    const std::optional<double> rounded = to_double(steps);
    overflows += !rounded;
    const double expected = !rounded ? HUGE_VAL : *rounded;
    if (std::bit_cast<std::uint64_t>(std::fabs(ours)) != std::bit_cast<std::uint64_t>(expected)) {
      ADD_FAILURE() << s.text << ": " << ours << " against exact steps " << expected;
      ++failures;
    }
  }
  std::cout << "text_number_check: " << kSamples << " texts, " << one_ulp
            << " one ulp from the correctly rounded double (" << 100.0 * one_ulp / kSamples
            << "%), " << overflows << " overflows\n";
  RecordProperty("texts", kSamples);
  RecordProperty("one_ulp_differences", one_ulp);
  RecordProperty("overflows", overflows);
}

// ---- Short decimals close to a midpoint between doubles ----

// The double nearest the digits d * 10^-k, as the extended steps find it,
// with n the number of digits of d.
std::optional<double> steps_for(std::uint64_t d, int k) {
  const int n = static_cast<int>(std::to_string(d).size());
  std::uint64_t mantissa = d;
  for (int i = n; i < 18; ++i) mantissa *= 10;
  return to_double(reference_scale(mantissa, n - 18 - k));
}

// Digit strings of up to 16 digits with up to 17 of them after the point,
// built to lie within a few units of a midpoint between two doubles: there the
// extended steps and the correctly rounded double part ways, and a short path
// that divides must leave those texts to the steps.
TEST(TextNumberCheck, ShortDecimalsNearMidpointsFollowTheExactSteps) {
  constexpr int kSamples = 1'000'000;
  std::mt19937_64 random(20240611);
  int apart_from_nearest = 0;
  int failures = 0;
  for (int i = 0; i < kSamples && failures < 20; ++i) {
    const int k = std::uniform_int_distribution<int>(1, 17)(random);
    // A double q below 2^53 / 10^k, and the point halfway to the next one.
    const double top = std::ldexp(1.0, 53) / std::pow(10.0, k);
    const double q = std::ldexp(top, -std::uniform_int_distribution<int>(1, 40)(random)) *
                     (1 + std::ldexp(static_cast<double>(random() >> 12), -52));
    int binary_exponent;
    std::frexp(q, &binary_exponent);
    const int t = binary_exponent - 53;  // q = Q * 2^t
    // Often the double just below a power of two, so that the nearest double
    // is often the power of two, whose gap below is half the one above.
    const auto steps = std::uniform_int_distribution<int>(0, 3)(random) == 0
                           ? (std::uint64_t{1} << 53) - 1
                           : static_cast<std::uint64_t>(std::ldexp(q, -t));
    const Natural midpoint = Natural(2 * steps + 1) * Natural::power_of_ten(k);  // times 2^(t - 1)
    const int shift = 1 - t;
    if (shift >= 127) continue;
    const Natural nearest = (midpoint + Natural(1).shifted_left(shift - 1)).shifted_right(shift);
    const std::int64_t offset = std::uniform_int_distribution<int>(-2, 2)(random);
    const auto digits = nearest.value() + static_cast<std::uint64_t>(offset);
    if (digits == 0 || digits >= (std::uint64_t{1} << 53)) continue;

    std::string text = std::to_string(digits);
    if (static_cast<int>(text.size()) <= k) text.insert(0, k + 1 - text.size(), '0');
    text.insert(text.size() - k, 1, '.');
    const double expected = *steps_for(digits, k);
    apart_from_nearest += expected != std::strtod(text.c_str(), nullptr);
    if (std::bit_cast<std::uint64_t>(number_value(text)) !=
        std::bit_cast<std::uint64_t>(expected)) {
      ADD_FAILURE() << text << ": " << number_value(text) << " against exact steps " << expected;
      ++failures;
    }
  }
  // The samples must reach the texts where the steps are not correctly rounded.
  EXPECT_GT(apart_from_nearest, 100);
  RecordProperty("steps_apart_from_nearest", apart_from_nearest);
}

// ---- The usual form against the reader of every form ----

// A text mostly in the usual form (sign, digits with a point, exponent
// letter, sign, digits), sometimes with too many digits, and often with a
// character after it that ends it, a type suffix among them.
std::string usual_text(std::mt19937_64& random) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::string text;
  const char* const signs = "+-";
  if (pick(0, 2) == 0) text.push_back(signs[pick(0, 1)]);
  const int digits = pick(0, 20);
  const int point = pick(-1, digits);
  for (int i = 0; i < digits; ++i) {
    if (i == point) text.push_back('.');
    text.push_back(static_cast<char>('0' + (pick(0, 3) == 0 ? 0 : pick(0, 9))));
  }
  if (point == digits) text.push_back('.');
  if (pick(0, 1) == 0) {
    text.push_back("EeDd"[pick(0, 3)]);
    if (pick(0, 1) == 0) text.push_back(signs[pick(0, 1)]);
    for (int i = pick(0, 5); i > 0; --i) text.push_back(static_cast<char>('0' + pick(0, 9)));
  }
  const std::string ends("\0x,.+-E%&!#", 11);
  if (pick(0, 1) == 0) text.push_back(ends[pick(0, static_cast<int>(ends.size()) - 1)]);
  return text;
}

struct Reading {
  std::uint64_t bits = 0;
  std::size_t next = 0;
  int error = 0;
};

Reading reading_of(std::string_view text) {
  try {
    const NumberReading r = read_number(text, Target::double_precision);
    return {std::bit_cast<std::uint64_t>(r.value), r.next, 0};
  } catch (const RuntimeError& e) {
    return {0, 0, e.number};
  }
}

// A blank right after the number, or a carriage return ahead of it, does not
// change what a decimal number reads, but takes it out of the usual form: the
// reader of every form must agree with the one of the usual form, one
// character on, and raise the same errors.
TEST(TextNumberCheck, UsualFormReadsAsWithSkippableCharacters) {
  constexpr int kSamples = 2'000'000;
  std::mt19937_64 random(20240612);
  int failures = 0;
  for (int i = 0; i < kSamples && failures < 20; ++i) {
    const std::string text = usual_text(random);
    if (text.starts_with('&')) continue;  // a prefix number
    const Reading usual = reading_of(text);
    if (usual.error != 0) {
      EXPECT_EQ(reading_of("\r" + text).error, usual.error) << text;
      continue;
    }
    std::string blank_after = text;
    blank_after.insert(usual.next, 1, ' ');
    for (const std::string& other : {blank_after, "\r" + text}) {
      const Reading r = reading_of(other);
      if (r.error != 0 || r.bits != usual.bits || r.next != usual.next + 1) {
        std::string shown;
        for (const char c : other) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        ADD_FAILURE() << '"' << shown << "\" reads otherwise than without the skippable character";
        ++failures;
      }
    }
  }
}

}  // namespace
}  // namespace vornel::fields
