#pragma once

// The exact fast paths of the conversion of a text to a number, and what
// they share with its general path in text_number.cpp. Each fast path gives,
// for every input it takes, exactly the result of the general path, and
// leaves every other input to it:
//   - eight characters read at once give the digits, their value and their
//     count that reading them one by one gives;
//   - a whole value below 2^53 and a certified quotient give the double that
//     the extended steps of the general path round to;
//   - the usual form read from a pointer gives the digits, the scale and the
//     end of the number that the reader of every form finds.
//
// The checks in tests/checks/text_number_check.cpp bear this out over
// millions of texts. TextNumberCheck.RandomTextsAreWithinOneUlpAndFollowTheExactSteps
// compares every result bit for bit with the extended steps carried out with
// exact integers from the text's own digits, whichever path read it;
// TextNumberCheck.ShortDecimalsNearMidpointsFollowTheExactSteps does so for
// short decimals within a few units of a midpoint between doubles, which a
// certified quotient must leave to the steps; and
// TextNumberCheck.UsualFormReadsAsWithSkippableCharacters compares the usual
// form with the reader of every form, on the same text taken out of the usual
// form by a skippable character ahead of it or after it.
//
// All of them are inline: for the short texts that are the most frequent, a
// call costs about as much as the reading itself.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.hpp"
#include "fields/byte_order.hpp"

namespace vornel::fields::text_number {

// The mantissa of a decimal number always holds this many digits.
inline constexpr int kMantissaDigits = 18;

// 10^0 to 10^18, which fill the mantissa up to its 18 digits.
inline constexpr std::array<std::uint64_t, kMantissaDigits + 1> kPowersOfTen = [] {
  std::array<std::uint64_t, kMantissaDigits + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// 10^0 to 10^17 as doubles, all of them exact.
inline constexpr std::array<double, 18> kDoublePowersOfTen = [] {
  std::array<double, 18> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) powers[k] = static_cast<double>(kPowersOfTen[k]);
  return powers;
}();

// Every whole number below 2^53 is a double.
inline constexpr std::uint64_t kExactInDouble = std::uint64_t{1} << 53;

// The digits d with d * 10^s below 2^53 are those below entry s, the last
// being 10^15 (10^16 alone is beyond).
inline constexpr std::array<std::uint64_t, 16> kExactInDoubleOver = [] {
  std::array<std::uint64_t, 16> limits{};
  for (std::size_t s = 0; s < limits.size(); ++s) {
    limits[s] = (kExactInDouble - 1) / kPowersOfTen[s] + 1;
  }
  return limits;
}();

// ---- Characters ----

// A set of characters below 64, one bit each.
constexpr std::uint64_t characters(std::string_view set) {
  std::uint64_t mask = 0;
  for (const char c : set) mask |= std::uint64_t{1} << c;
  return mask;
}

// Blanks, tabs, line feeds and carriage returns: a decimal number ignores
// them wherever they stand.
inline constexpr std::uint64_t kSkippable = characters(" \t\n\r");
inline constexpr std::uint64_t kSuffixes = characters("%&!#");

inline bool is_one_of(char c, std::uint64_t set) {
  const auto u = static_cast<unsigned char>(c);
  return u < 64 && (set >> u & 1) != 0;
}

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// ---- Eight characters at once, the first in the lowest byte ----

inline constexpr std::uint64_t kZeros = 0x3030303030303030;  // eight '0'

// The eight characters from p on, with 00h for those at or beyond end.
inline std::uint64_t eight_at(const char* p, const char* end) {
  const auto left = static_cast<std::size_t>(end - p);
  std::uint64_t chunk = 0;
  if (left >= 8) {
    chunk = load_little_endian<std::uint64_t>(p);
  } else if (left >= 4) {  // two loads of four that overlap
    chunk = load_little_endian<std::uint32_t>(p) |
            std::uint64_t{load_little_endian<std::uint32_t>(p + left - 4)} << 8 * (left - 4);
  } else if (left > 0) {  // the first, the middle and the last
    const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
    chunk = byte(p[0]) | byte(p[left / 2]) << 8 * (left / 2) | byte(p[left - 1]) << 8 * (left - 1);
  }
  return chunk;
}

// How many of the eight characters, from the first on, are digits. A byte is
// a digit when its high half is 3 and stays 3 once 6 is added (which takes ':'
// and above out of the thirties). Adding 6 carries out of a byte only from a
// byte that is no digit, and only into the bytes after it, so the first byte
// flagged is the first that is no digit.
inline int leading_digits(std::uint64_t chunk) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  const std::uint64_t not_digit =
      ((chunk & kHigh) ^ kZeros) | (((chunk + 0x0606060606060606) & kHigh) ^ kZeros);
  return std::countr_zero(not_digit) / 8;
}

// The value of the first count characters, which are digits, for count 0 to
// 8. Taking '0' from every byte borrows only out of bytes that are no digit,
// into the bytes after them; shifting the count digits to the top (in two
// steps, as a shift by all 64 bits is not defined) drops all of those and puts
// zeros ahead of the digits.
inline std::uint32_t value_of_leading_digits(std::uint64_t chunk, int count) {
  const int half_shift = 32 - 4 * count;
  std::uint64_t digits = (chunk - kZeros) << half_shift << half_shift;
  digits = digits * 10 + (digits >> 8);  // pairs of digits, in every other byte
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  digits = ((digits & kPairs) * (100 + (1000000ull << 32)) +
            (digits >> 16 & kPairs) * (1 + (10000ull << 32))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

// The same for count 0 to 4, on the first four characters alone.
inline std::uint32_t value_of_few_digits(std::uint64_t chunk, int count) {
  const int half_shift = 16 - 4 * count;
  std::uint32_t digits = (static_cast<std::uint32_t>(chunk) - 0x30303030u)
                         << half_shift << half_shift;
  digits = digits * 10 + (digits >> 8);  // pairs of digits, in the first and the third byte
  return (digits & 0xFF) * 100 + (digits >> 16 & 0xFF);
}

// ---- The value of a decimal number ----
//
// A decimal number with significant digits is taken as the whole number D of
// those digits (n of them, at most 18) and the scale s that makes its value
// x = D * 10^s. Its mantissa M is D with zeros appended up to 18 digits,
// M = D * 10^(18 - n), and e = s + n - 18, so that M * 10^e = x.
//
// The general path takes M * 10^e through the extended steps, which round at
// most six times (the three table entries and the three products), each time
// within a factor 1 + 2^-64, so they end within a factor 1 + 6.0000001 * 2^-64
// of x. When no midpoint between doubles lies that close to x, rounding their
// result to double gives the double nearest x, which exact_whole_value and
// certified_quotient find more quickly.

// A decimal number as its digits give it: the sign, D, n (0 where the reader
// does not know it) and s.
struct DecimalDigits {
  bool negative = false;
  std::uint64_t digits = 0;
  int count = 0;
  std::int64_t scale = 0;
};

// D * 10^s when it is a whole number below 2^53. Then x is a double, whose
// neighbours lie more than a factor 1 + 2^-54 from it, so the steps give x
// back, far below the overflow boundary. (Such an s lies in 0 to 15, so e
// lies in -17 to 15 and is not limited.)
inline bool exact_whole_value(std::uint64_t digits, std::int64_t scale, double& value) {
  if (scale < 0 || scale >= std::ssize(kExactInDoubleOver) || digits >= kExactInDoubleOver[scale]) {
    return false;
  }
  value = static_cast<double>(static_cast<std::int64_t>(digits * kPowersOfTen[scale]));
  return true;
}

// D * 10^-k for D below 2^53 and k from 1 to 17 (so e is not limited), when
// x lies provably far enough from every midpoint.
//
// D and 10^k are doubles, so one division gives q, the double nearest x.
// With q = Q * 2^t (2^52 <= Q < 2^53, t < 0) the integer R = D * 2^-t - Q * 10^k
// is 10^k * 2^-t * (x - q), so |R| <= 10^k / 2 and R comes out exact from
// arithmetic modulo 2^64. The steps end within 6.0000001 * 2^-64 * x of x,
// which is below 0.0030 * 2^t as x < 2^(53 + t) * (1 + 2^-54). When |R| is at
// most 127/256 of 10^k, x lies within 0.4961 * 2^t of q and the steps' result
// within 0.4991 * 2^t: inside the half-gaps of 2^(t - 1) on either side of q
// (the lower one is smaller when Q = 2^52, which is left to the steps), so it
// rounds to q too.
inline bool certified_quotient(std::uint64_t digits, std::int64_t scale, double& value) {
  if (scale >= 0 || -scale >= std::ssize(kDoublePowersOfTen) || digits >= kExactInDouble) {
    return false;
  }
  const std::uint64_t power = kPowersOfTen[-scale];
  const double q =
      static_cast<double>(static_cast<std::int64_t>(digits)) / kDoublePowersOfTen[-scale];
  constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
  const auto bits = std::bit_cast<std::uint64_t>(q);
  const std::uint64_t steps = (bits & (kHiddenBit - 1)) | kHiddenBit;  // Q
  const int shift = 1075 - static_cast<int>(bits >> 52);               // -t
  const std::uint64_t scaled_digits = shift < 64 ? digits << shift : 0;
  const auto rest = static_cast<std::int64_t>(scaled_digits - steps * power);  // R
  const std::uint64_t distance = rest < 0 ? 0 - static_cast<std::uint64_t>(rest) : rest;
  if (steps == kHiddenBit || 256 * distance > 127 * power) return false;
  value = std::bit_cast<double>(bits);  // the double checked, even where q is held wider
  return true;
}

// ---- Decimal numbers in their usual form ----

// A run of digits, with at most one point among them where one may stand,
// as far as it has been read: the value of the digits (while at most 19
// came), how many came, where the point stood among them (-1 without one),
// the character after the run once it has ended, and where reading goes on.
struct DigitRun {
  std::uint64_t value = 0;
  std::int64_t count = 0;
  std::int64_t point = -1;
  std::uint64_t next = 0;
  const char* p = nullptr;
};

// Adds to the run the digits that lead the eight characters at run.p, width
// of them the text's (fewer when a sign before them was taken off) and 00h
// after those. A point among them, the first of the run, is taken out, those
// after it moving down by one and a 00h coming in at the top. Gives whether
// the run goes on past the eight; if so, they are all used up, whatever the
// digits were, so that the next eight are found without waiting for them.
inline bool take_eight(DigitRun& run, std::uint64_t chunk, int width) {
  const char* const start = run.p + width - 8;
  int count = leading_digits(chunk);
  int point = 0;
  if (run.point < 0 && count < width && static_cast<char>(chunk >> 8 * count) == '.') {
    run.point = run.count + count;
    const std::uint64_t below = (std::uint64_t{1} << 8 * count) - 1;
    chunk = (chunk & below) | (chunk >> 8 & ~below);
    count = leading_digits(chunk);
    --width;
    point = 1;
  }
  run.value = run.value * kPowersOfTen[count] + value_of_leading_digits(chunk, count);
  run.count += count;
  if (count == width) {
    run.p = start + 8;
    return true;
  }
  run.p += point + count;
  run.next = chunk >> 8 * count & 0xFF;
  return false;
}

// The run of digits at p, given the first eight characters there as for
// take_eight: up to 24 characters, of which the usual form uses at most 20 (a
// sign, the point and 18 digits); a run that goes on beyond counts as more
// than 18 digits.
inline DigitRun take_digits(const char* p, const char* end, std::uint64_t chunk, int width) {
  DigitRun run;
  run.p = p;
  if (take_eight(run, chunk, width) && take_eight(run, eight_at(run.p, end), 8) &&
      take_eight(run, eight_at(run.p, end), 8)) {
    run.count = kMantissaDigits + 1;
  }
  return run;
}

// Takes a sign off the eight characters at p: whether it was a minus sign.
inline bool take_sign(const char*& p, std::uint64_t& chunk, int& width) {
  const auto sign = static_cast<char>(chunk);
  const int length = sign == '-' || sign == '+' ? 1 : 0;
  chunk >>= 8 * length;
  width -= length;
  p += length;
  return sign == '-';
}

// The digits and scale of a decimal number in its usual form at p, with p
// moved to the character after it; false, and p where it was, for any other
// text. The usual form: a sign, digits with a point among them, an exponent letter, a
// sign and digits, each part optional; at most 18 digits before the exponent
// letter and 4 after it; no skippable character among the parts or right
// after them, and no type suffix.
//
// Such a text read_decimal_number reads in the same parts: its passes over
// skippable characters find none, all significant digits go into the
// mantissa and the exponent stays below its limit. With the digits read as
// one number D (the point taken out), f of them after the point and the
// exponent X, the significant digits are those of D, and the scale
// X + I - Z - n (I significant digits before the point, Z zeros after it
// ahead of the first significant digit, n digits of D) is X - f: when a
// significant digit stands before the point, I = n - f and Z = 0, otherwise
// I = 0 and Z = f - n. It then finds no suffix, and the blanks passed over
// after a number are skippable, so none follow.
//
// It is inlined into both conversions: for a short text, a call with its
// results passed through memory costs about as much as the reading itself.
[[gnu::always_inline]] inline bool read_usual_decimal_number(const char*& p, const char* end,
                                                             DecimalDigits& number) {
  constexpr int kExponentDigits = 4;  // 9999 stays below the general path's exponent limit
  const char* q = p;
  std::uint64_t chunk = eight_at(q, end);
  int width = 8;
  const bool negative = take_sign(q, chunk, width);
  const auto first = static_cast<char>(chunk);
  const DigitRun mantissa = take_digits(q, end, chunk, width);
  q = mantissa.p;
  auto next = static_cast<char>(mantissa.next);
  // A second point ahead of any digit would be used up.
  if (mantissa.count > kMantissaDigits || (next == '.' && mantissa.count == 0)) return false;

  int exponent = 0;
  if (base::upper(next) == 'E' || base::upper(next) == 'D') {
    ++q;
    chunk = eight_at(q, end);
    width = 8;
    const bool exponent_negative = take_sign(q, chunk, width);
    const int count = leading_digits(chunk);
    if (count > kExponentDigits) return false;
    q += count;
    const auto digits = static_cast<int>(value_of_few_digits(chunk, count));
    exponent = exponent_negative ? -digits : digits;
    next = static_cast<char>(chunk >> 8 * count);
  }
  if (is_one_of(next, kSkippable | kSuffixes)) return false;

  p = q;
  const std::int64_t after_point = mantissa.point < 0 ? 0 : mantissa.count - mantissa.point;
  // Led by a digit other than 0, all digits are significant.
  const bool all_significant = is_digit(first) && first != '0';
  number = {negative, mantissa.value, all_significant ? static_cast<int>(mantissa.count) : 0,
            exponent - after_point};
  return true;
}

}  // namespace vornel::fields::text_number
