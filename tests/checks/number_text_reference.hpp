#pragma once

// The exact reference of the printed form of a single: its exact decimal
// expansion from big-integer arithmetic, the bias of just under half a unit
// added as an exact decimal fraction, and the rounding to seven digits and
// the layout worked on digit strings, step by step; and the comparison of
// the printed form with it. The checks and the fuzz target of the printed
// form hold the printed form to it.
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
#include <string>
#include <vector>

#include "fields/number_text.hpp"
#include "fields/number_text_digits.hpp"

namespace vornel::fields::number_text_reference {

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
inline Decimal exact_decimal(float magnitude) {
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
inline std::string half_unit_fraction() {
  Natural n(922);
  n.multiply_by_power(5, 64, 1'220'703'125, 13);
  const std::string digits = n.decimal();
  return std::string(64 - digits.size(), '0') + digits;
}

// The sum of two decimal fractions (the digits after the point); returns
// whether it reaches 1, and leaves its fraction digits in sum.
inline bool add_fractions(std::string a, std::string b, std::string& sum) {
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
inline Sixteen sixteen_exact(const Decimal& value, const std::string& half_unit) {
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

inline void drop_trailing_zeros(DigitString& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.k;
  }
}

inline DigitString seven_digits_reference(const std::string& sixteen, int exponent) {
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

inline std::string layout_reference(const DigitString& d) {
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

inline std::string body_from(const std::string& sixteen, int exponent) {
  return layout_reference(seven_digits_reference(sixteen, exponent));
}

// ---- Comparing -------------------------------------------------------------

// How near the exact sum lies to a sixteen-digit rounding threshold, in units
// of 2^-64 of the scaled value: the digits beyond the sixteenth read as a
// fraction g of a unit, one unit being 10^-16 = 2^48 / 5^16 × 2^-64.
inline double distance_to_threshold(const std::string& beyond) {
  const double g = std::stod("0." + beyond.substr(0, 18) + "0");
  return std::min(g, 1 - g) * 0x1p48 / 152'587'890'625.0;
}

// How far the fast path's fraction can stray from the exact scaled value s,
// in units of 2^-64: the rounded power of ten and the rounded product give at
// most 1.5 for s below 1 (less after the extra factor 0.1), and cutting the
// fraction below 2^-64 takes up to 1 more off.
inline constexpr double kWindow = 2.5;

// The fast path's sixteen digits: the integer parts of sixteen successive
// multiplications of its binary fraction by ten.
inline std::string digits_of_fraction(std::uint64_t fraction) {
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
inline bool one_unit_apart(const std::string& a_text, int a_exponent, const std::string& b_text,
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

inline void note(std::vector<std::string>& list, const std::string& text) {
  if (list.size() < 8) list.push_back(text);
}

inline std::string describe(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08x)", value, std::bit_cast<std::uint32_t>(value));
  return text;
}

// Compares the fast path's sixteen digits with the exact ones; a difference
// is explained when they are neighbours and the exact sum lies inside the
// window around the threshold between them.
inline void compare_sixteen(float magnitude, const Decimal& value, const Sixteen& exact,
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
inline void check(float value, bool both_signs, const std::string& half_unit, Tally& tally) {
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

}  // namespace vornel::fields::number_text_reference
