#include "fields/number_text.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fields/byte_order.hpp"
#include "fields/extended.hpp"
#include "fields/number_text_digits.hpp"
#include "fields/powers_of_ten.hpp"

namespace vornel::fields {
namespace number_text {
namespace {

// Just under half a unit of the sixteenth decimal place of a fraction, in
// units of 2^-64.
constexpr std::uint64_t kHalfUnit = 922;

// The mantissa of 1 - 922 × 2^-64, whose exponent is -1: 2^64 - 922.
constexpr std::uint64_t kCarryMantissa = 0 - kHalfUnit;

// The decimal exponent d with 10^(d-1) <= 2^e < 10^d, for the binary exponent
// e of a single-precision magnitude (-149 to 127): 1233 / 4096 stands in for
// log10(2), exact enough over that range.
int decimal_exponent_of_power_of_two(int binary_exponent) {
  return ((binary_exponent * 1233) >> 12) + 1;
}

int binary_exponent(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  return static_cast<int>((bits >> 52) & 0x7FF) - 1023;
}

// A positive extended value as value = mantissa × 2^(exponent - 63), the
// mantissa with its leading 1. Reading the fields gives the binary fraction
// without a conversion to integer.
struct ExtendedParts {
  std::uint64_t mantissa;
  int exponent;
};

ExtendedParts parts_of(Extended value) {
  return {value.mantissa(), value.exponent() - Extended::kBias};
}

// Whether a positive value is 1 - 922 × 2^-64 or more: from there on it
// would read as 1.000... once the half unit is added.
bool reaches_carry(ExtendedParts value) {
  return value.exponent >= 0 || (value.exponent == -1 && value.mantissa >= kCarryMantissa);
}

}  // namespace

SixteenDigits sixteen_digits(double magnitude) {
  // Choosing the power from the binary exponent alone puts the scaled value
  // in 0.1 to 2; the values from just under 1 up take one more factor 0.1.
  int exponent = decimal_exponent_of_power_of_two(binary_exponent(magnitude));
  const Extended scaled =
      Extended::from_double(magnitude) * kPrintingPowersOfTen[-exponent - kLowestPrintingPower];
  ExtendedParts parts = parts_of(scaled);
  if (reaches_carry(parts)) {
    parts = parts_of(scaled * kPrintingPowersOfTen[-1 - kLowestPrintingPower]);
    ++exponent;
  }
  // The scaled value, 0.1 to below 1, as a 64-bit binary fraction cut off
  // below 2^-64.
  const std::uint64_t fraction = parts.mantissa >> (-1 - parts.exponent);
  return {fraction + kHalfUnit, exponent};
}

}  // namespace number_text

namespace {

constexpr int kMaxDigits = 7;

// The printed form is written into this many characters and then cut to its
// length: the longest form has 14, and the fixed-width stores below may run
// one further.
constexpr std::size_t kWorkLength = 15;

// Up to seven significant digits as characters in the bytes of a word, the
// first digit in the lowest byte. The first count of them are significant
// (no trailing zeros); the magnitude is those digits read as a whole number
// × 10^k.
struct SevenDigits {
  std::uint64_t characters;
  int count;
  int k;
};

constexpr std::uint64_t kSevenZeros = 0x0030'3030'3030'3030;  // "0000000"

// "00" to "99" as two characters in the bytes of a 16-bit word.
constexpr std::array<std::uint16_t, 100> kDigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i)
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  return pairs;
}();

// The seven digits of a value from 1000000 to 9999999 as characters, the
// first in the lowest byte.
std::uint64_t seven_characters(std::uint32_t value) {
  return ('0' + value / 1'000'000) | std::uint64_t{kDigitPairs[value / 10'000 % 100]} << 8 |
         std::uint64_t{kDigitPairs[value / 100 % 100]} << 24 |
         std::uint64_t{kDigitPairs[value % 100]} << 40;
}

// The first seven decimal digits of a 64-bit binary fraction, rounded at the
// eighth with halves up: fraction × 10^7 / 2^64 to nearest.
std::uint32_t seven_rounded(std::uint64_t fraction) {
  constexpr std::uint64_t kTenToThe7 = 10'000'000;
  const std::uint64_t low = (fraction & 0xFFFF'FFFF) * kTenToThe7;
  const std::uint64_t high = (fraction >> 32) * kTenToThe7;
  return static_cast<std::uint32_t>((high + (low >> 32) + (1u << 31)) >> 32);
}

// Rounds the sixteen digits to seven at the eighth, then drops trailing
// zeros. The sixteen are the leading digits of the fraction, so the first
// seven rounded at the eighth come from the fraction directly. A carry out of
// seven nines leaves the single digit 1, one place up.
SevenDigits seven_digits(number_text::SixteenDigits sixteen) {
  std::uint32_t rounded = seven_rounded(sixteen.fraction);
  int before_point = sixteen.exponent;
  if (rounded == 10'000'000) {
    rounded = 1'000'000;
    ++before_point;
  }
  const std::uint64_t characters = seven_characters(rounded);
  const int trailing_zeros = std::countl_zero((characters ^ kSevenZeros) << 8) / 8;
  const int count = kMaxDigits - trailing_zeros;
  return {characters, count, before_point - count};
}

SevenDigits significant_digits(float magnitude) {
  if (magnitude == 0) return {'0', 1, 0};
  return seven_digits(number_text::sixteen_digits(magnitude));
}

// Stores the lowest `Bytes` characters of a word, the first character
// first; the layouts store whole runs and then advance by the part that
// counts.
template <int Bytes>
void store(std::uint64_t characters, char* out) {
  store_little_endian<Bytes>(characters, out);
}

char* write_pair(unsigned value, char* out) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// d.ddddddE+xx: x is the decimal exponent of the first digit.
char* exponent_form(const SevenDigits& number, char* out) {
  out[0] = static_cast<char>(number.characters);
  out[1] = '.';
  store<6>(number.characters >> 8, out + 2);
  out += number.count == 1 ? 1 : number.count + 1;
  const int x = number.k + number.count - 1;
  out[0] = 'E';
  out[1] = x < 0 ? '-' : '+';
  return write_pair(static_cast<unsigned>(std::abs(x)), out + 2);
}

// .000ddd: below 1, with no zero before the point.
char* fraction_form(const SevenDigits& number, char* out) {
  out[0] = '.';
  store<6>(kSevenZeros, out + 1);
  out += 1 - (number.k + number.count);
  store<7>(number.characters, out);
  return out + number.count;
}

// ddd000 or ddd.ddd, with k + count digits before the point.
char* plain_form(const SevenDigits& number, char* out) {
  store<7>(number.characters, out);
  if (number.k >= 0) {
    store<6>(kSevenZeros, out + number.count);
    return out + number.count + number.k;
  }
  const int before_point = number.k + number.count;
  out[before_point] = '.';
  store<7>(number.characters >> (8 * before_point), out + before_point + 1);
  return out + number.count + 1;
}

char* layout(const SevenDigits& number, char* out) {
  const int k = number.k;
  if (k > kMaxDigits || k < -kMaxDigits || k + number.count > kMaxDigits) {
    return exponent_form(number, out);
  }
  if (k + number.count <= 0) return fraction_form(number, out);
  return plain_form(number, out);
}

// Not a number or an infinity: no printed form is defined, so a marker.
char* non_finite(float value, char* out) {
  std::memcpy(out, std::isnan(value) ? "NaN" : "Inf", 3);
  return out + 3;
}

}  // namespace

std::string printed_form(float value) {
  // Written in place: the work length fits the string's own short buffer.
  std::string text(kWorkLength, ' ');
  char* const start = text.data();
  char* out = start;
  *out++ = value < 0 ? '-' : ' ';
  out = std::isfinite(value) ? layout(significant_digits(std::fabs(value)), out)
                             : non_finite(value, out);
  *out++ = ' ';
  text.resize(static_cast<std::size_t>(out - start));
  return text;
}

}  // namespace vornel::fields
