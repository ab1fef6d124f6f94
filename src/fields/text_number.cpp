#include "fields/text_number.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/runtime_error.hpp"
#include "base/text.hpp"
#include "fields/powers_of_ten.hpp"
#include "fields/text_number_fast_paths.hpp"

namespace vornel::fields {

using base::raise_error;
using base::upper;
namespace err = base::err;

namespace text_number {
namespace {

// The exponent after the letter stops growing here.
constexpr int kExponentLimit = 32767;

bool is_skippable(char c) {
  return is_one_of(c, kSkippable);
}

bool is_suffix(char c) {
  return is_one_of(c, kSuffixes);
}

// The number of decimal digits of v, 0 for 0: the bit width gives the count
// or one less (1233 / 4096 is just below log10 2).
int digit_count(std::uint64_t v) {
  const int guess = std::bit_width(v) * 1233 >> 12;
  return guess + (v >= kPowersOfTen[guess]);
}

// The text as the conversion sees it: followed by 00h, so that a 00h inside
// the text ends it just as its end does.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void advance(std::size_t count = 1) { pos_ += count; }
  std::size_t pos() const { return pos_; }

  const char* here() const { return text_.data() + pos_; }
  const char* end() const { return text_.data() + text_.size(); }
  void move_to(const char* p) { pos_ = static_cast<std::size_t>(p - text_.data()); }

  // Passes over blanks, tabs and line feeds: what comes before a number, and
  // what follows it.
  void skip_blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n') advance();
  }

  // The value of the next eight characters when all of them are digits,
  // which are then used up.
  std::optional<std::uint32_t> take_eight_digits() {
    const std::uint64_t chunk = eight_at(here(), end());
    if (leading_digits(chunk) < 8) return std::nullopt;
    advance(8);
    return value_of_leading_digits(chunk, 8);
  }

  // Passes over skippable characters and gives the next one.
  char peek_past_skippable() {
    while (is_skippable(peek())) advance();
    return peek();
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A type suffix, consumed when the character is one; otherwise 00h and the
// character is left unread.
char take_suffix(Scanner& in) {
  const char c = in.peek();
  if (!is_suffix(c)) return '\0';
  in.advance();
  return c;
}

// "%" asks for a whole number in the 16-bit range, "&" for a whole number;
// whole is the number's value as the "%" range check counts it, if it is whole.
void check_suffix(char suffix, std::optional<std::int64_t> whole) {
  const bool fits_16_bits = whole && *whole >= -32768 && *whole <= 32767;
  if ((suffix == '%' && !fits_16_bits) || (suffix == '&' && !whole)) {
    raise_error(err::type_mismatch);
  }
}

bool fits_32_bits(bool negative, std::uint64_t magnitude) {
  return magnitude <= (negative ? 0x80000000u : 0x7FFFFFFFu);
}

// ---- Prefix numbers: &H hexadecimal, &O or & octal ----

int digit_in_base(char c, unsigned base) {
  if (is_digit(c)) return c - '0' < static_cast<int>(base) ? c - '0' : -1;
  const char u = upper(c);
  return base == 16 && u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
}

// Reads the number after the "&" at the scanner. Digits accumulate as an
// unsigned 32-bit value; a digit that would carry it beyond 32 bits ends the
// number, unread, and the value is the one accumulated before it
// (&H123456789 reads &H12345678 and leaves the 9).
double read_prefix_number(Scanner& in) {
  in.advance();
  unsigned base = 8;
  const char letter = upper(in.peek());
  if (letter == 'H' || letter == 'O') {
    base = letter == 'H' ? 16 : 8;
    in.advance();
  }
  const bool negative = in.peek() == '-';
  if (negative || in.peek() == '+') in.advance();

  std::uint32_t magnitude = 0;
  bool has_digits = false;
  for (int d = digit_in_base(in.peek(), base); d >= 0; d = digit_in_base(in.peek(), base)) {
    const std::uint64_t next = std::uint64_t{magnitude} * base + static_cast<unsigned>(d);
    if (next > 0xFFFFFFFFu) break;
    magnitude = static_cast<std::uint32_t>(next);
    has_digits = true;
    in.advance();
  }

  const char suffix = take_suffix(in);
  const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  const bool as_16_bits = suffix != '&' && bits >> 16 == 0;
  const std::int32_t value = as_16_bits ? std::int16_t(bits) : std::int32_t(bits);
  const bool whole = has_digits && fits_32_bits(negative, magnitude);
  check_suffix(suffix, whole ? std::optional<std::int64_t>(value) : std::nullopt);
  return value;
}

// ---- The value of a decimal number ----
//
// D, n, s, M and e are as in text_number_fast_paths.hpp; its exact values
// are tried first.

// M * 10^e through the extended steps, rounded to double once; raises error 6
// "Overflow" beyond the double range. The conversion rounds to nearest even,
// also for a result among the denormals, and gives infinity exactly for the
// values from 2^1024 - 2^970 on (the midpoint above the largest double, which
// ties to the even 2^1024).
double scaled_value(std::uint64_t digits, int count, std::int64_t scale) {
  const std::uint64_t mantissa = digits * kPowersOfTen[kMantissaDigits - count];
  const auto exponent = static_cast<int>(std::clamp<std::int64_t>(
      scale + count - kMantissaDigits, kLowestTenExponent, kHighestTenExponent));
  const double value = scale_by_power_of_ten(mantissa, exponent).to_double();
  if (std::isinf(value)) raise_error(err::overflow);
  return value;
}

// The double value of a decimal number. Raises error 6 "Overflow" beyond the
// double range.
inline double decimal_value(const DecimalDigits& number) {
  const std::uint64_t digits = number.digits;
  const std::int64_t scale = number.scale;
  if (digits == 0) return 0;  // positive, whatever the sign
  double magnitude;
  if (!exact_whole_value(digits, scale, magnitude) &&
      !certified_quotient(digits, scale, magnitude)) {
    magnitude = scaled_value(digits, number.count != 0 ? number.count : digit_count(digits), scale);
  }
  // The sign goes on without a branch, as it follows no pattern.
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) |
                               std::uint64_t{number.negative} << 63);
}

// ---- Decimal numbers of any form ----

// The digits of a decimal number, with at most one point among them.
struct Mantissa {
  std::uint64_t digits = 0;            // the first 18 significant digits
  int count = 0;                       // how many of them came
  std::int64_t before_point = 0;       // significant digits before the point, all of them
  std::int64_t zeros_after_point = 0;  // zeros between the point and the first significant digit
  bool has_digits = false;
  bool has_point = false;
};

// What the syntax of a decimal number gives.
struct DecimalText {
  bool negative = false;
  Mantissa mantissa;
  int exponent = 0;  // the value after the exponent letter
  bool has_exponent_letter = false;
};

// A run of digits from the first significant one on, eight at a time while
// they fit in the mantissa.
void read_significant_digits(Scanner& in, Mantissa& m) {
  const std::size_t start = in.pos();
  while (m.count <= kMantissaDigits - 8) {
    const std::optional<std::uint32_t> eight = in.take_eight_digits();
    if (!eight) break;
    m.digits = m.digits * 100'000'000 + *eight;
    m.count += 8;
  }
  for (char c = in.peek(); is_digit(c); c = in.peek()) {
    if (m.count < kMantissaDigits) {
      m.digits = m.digits * 10 + static_cast<unsigned>(c - '0');
      ++m.count;
    }
    in.advance();
  }
  if (!m.has_point) m.before_point += static_cast<std::int64_t>(in.pos() - start);
}

Mantissa read_mantissa(Scanner& in) {
  Mantissa m;
  for (;;) {
    const char c = in.peek();
    if (c == '0' && m.count == 0) {  // a leading zero
      m.has_digits = true;
      m.zeros_after_point += m.has_point;
      in.advance();
    } else if (is_digit(c)) {
      m.has_digits = true;
      read_significant_digits(in, m);
    } else if (c == '.' && !m.has_point) {
      m.has_point = true;
      in.advance();
    } else if (is_skippable(c)) {
      in.advance();
    } else {
      // A second point ends the number; ahead of any digit it is used up too.
      if (c == '.' && !m.has_digits) in.advance();
      return m;
    }
  }
}

void read_exponent(Scanner& in, DecimalText& number) {
  const char letter = upper(in.peek_past_skippable());
  if (letter != 'E' && letter != 'D') return;
  in.advance();
  number.has_exponent_letter = true;
  const char sign = in.peek_past_skippable();
  if (sign == '-' || sign == '+') in.advance();
  int exponent = 0;
  for (char c = in.peek_past_skippable(); is_digit(c); c = in.peek_past_skippable()) {
    in.advance();
    // Stops growing at 32767: any digit after 3277 or more, and 8 or 9 after
    // 3276, give 32767.
    exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
  }
  number.exponent = sign == '-' ? -exponent : exponent;
}

DecimalText read_decimal_text(Scanner& in) {
  DecimalText number;
  const char sign = in.peek_past_skippable();
  number.negative = sign == '-';
  if (sign == '-' || sign == '+') in.advance();
  number.mantissa = read_mantissa(in);
  read_exponent(in, number);
  return number;
}

// The value of a whole decimal number: one with digits, no point and no
// exponent letter, in the signed 32-bit range.
std::optional<std::int64_t> whole_value(const DecimalText& number) {
  const Mantissa& m = number.mantissa;
  // Without a point all significant digits stand before it; up to ten of
  // them are all in the mantissa.
  if (!m.has_digits || m.has_point || number.has_exponent_letter || m.before_point > 10 ||
      !fits_32_bits(number.negative, m.digits)) {
    return std::nullopt;
  }
  const auto magnitude = static_cast<std::int64_t>(m.digits);
  return number.negative ? -magnitude : magnitude;
}

double read_decimal_number(Scanner& in) {
  const DecimalText number = read_decimal_text(in);
  in.peek_past_skippable();
  const char suffix = take_suffix(in);
  if (suffix != '\0') check_suffix(suffix, whole_value(number));
  const Mantissa& m = number.mantissa;
  return decimal_value({number.negative, m.digits, m.count,
                        number.exponent + m.before_point - m.zeros_after_point - m.count});
}

// The number at the scanner, after the blanks ahead of it, in any form, and
// the blanks after it passed over.
double read_number_of_any_form(Scanner& in) {
  const double value = in.peek() == '&' ? read_prefix_number(in) : read_decimal_number(in);
  in.skip_blanks();
  return value;
}

}  // namespace
}  // namespace text_number

// Both conversions read a decimal number in its usual form, the most
// frequent, through its own reader first. The character after such a number
// is not skippable, so no blanks follow it to pass over.
NumberReading read_number(std::string_view text, Target target) {
  text_number::Scanner in(text);
  in.skip_blanks();
  const char* after = in.here();
  text_number::DecimalDigits usual;
  double value;
  if (text_number::read_usual_decimal_number(after, in.end(), usual)) {
    value = text_number::decimal_value(usual);
    in.move_to(after);
  } else {
    value = text_number::read_number_of_any_form(in);
  }
  return {target == Target::single_precision ? to_single(value) : value, in.pos()};
}

double number_value(std::string_view text) {
  text_number::Scanner in(text);
  in.skip_blanks();
  const char* after = in.here();
  text_number::DecimalDigits usual;
  if (text_number::read_usual_decimal_number(after, in.end(), usual)) {
    return text_number::decimal_value(usual);
  }
  return text_number::read_number_of_any_form(in);
}

float to_single(double value) {
  const float single = static_cast<float>(value);
  if (std::isinf(single)) raise_error(err::overflow);
  return single;
}

}  // namespace vornel::fields
