#include "fields/text_number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "fields/extended.hpp"
#include "fields/powers_of_ten.hpp"
#include "lifetime/runtime_error.hpp"

namespace vornel {
namespace {

// The mantissa of a decimal number always holds this many digits.
constexpr int kMantissaDigits = 18;

// The exponent after the letter stops growing here.
constexpr int kExponentLimit = 32767;

// Extended values from here on round to infinity as doubles: the midpoint
// between the largest double and 2^1024.
constexpr Extended kDoubleOverflow = Extended{std::numeric_limits<double>::max()} + 0x1p970L;

// 10^0 to 10^18, which fill the mantissa up to its 18 digits.
constexpr std::array<std::uint64_t, kMantissaDigits + 1> kPowersOfTen = [] {
  std::array<std::uint64_t, kMantissaDigits + 1> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Blanks, tabs, line feeds and carriage returns: a decimal number ignores
// them wherever they stand.
bool is_skippable(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Eight characters read at once, the first in the lowest byte: whether all
// are digits, and their value. A byte is a digit when its high half is 3, and
// stays 3 once 6 is added (which takes ':' and above out of the thirties).
static_assert(std::endian::native == std::endian::little);

bool all_digits(std::uint64_t chunk) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  return ((chunk & kHigh) | ((chunk + 0x0606060606060606) & kHigh) >> 4) == 0x3333333333333333;
}

std::uint32_t value_of_eight_digits(std::uint64_t chunk) {
  chunk -= 0x3030303030303030;
  chunk = chunk * 10 + (chunk >> 8);  // pairs of digits, in every other byte
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  chunk = ((chunk & kPairs) * (100 + (1000000ull << 32)) +
           (chunk >> 16 & kPairs) * (1 + (10000ull << 32))) >>
          32;
  return static_cast<std::uint32_t>(chunk);
}

// The text as the conversion sees it: followed by 00h, so that a 00h inside
// the text ends it just as its end does.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void advance() { ++pos_; }
  std::size_t pos() const { return pos_; }

  // Passes over blanks, tabs and line feeds: what comes before a number, and
  // what follows it.
  void skip_blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n') advance();
  }

  // The value of the next eight characters when all of them are digits,
  // which are then used up.
  std::optional<std::uint32_t> take_eight_digits() {
    if (text_.size() - pos_ < 8) return std::nullopt;
    std::uint64_t chunk;
    std::memcpy(&chunk, text_.data() + pos_, 8);
    if (!all_digits(chunk)) return std::nullopt;
    pos_ += 8;
    return value_of_eight_digits(chunk);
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
  if (c != '%' && c != '&' && c != '!' && c != '#') return '\0';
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

// ---- Decimal numbers ----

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

// The double value of the decimal number; raises error 6 "Overflow" beyond
// the double range.
double decimal_value(const DecimalText& number) {
  const Mantissa& m = number.mantissa;
  if (m.count == 0) return 0;  // positive, whatever the sign
  const std::uint64_t mantissa = m.digits * kPowersOfTen[kMantissaDigits - m.count];
  const std::int64_t exponent =
      number.exponent + m.before_point - m.zeros_after_point - kMantissaDigits;
  const Extended scaled =
      scale_by_power_of_ten(mantissa, static_cast<int>(std::clamp<std::int64_t>(
                                          exponent, kLowestTenExponent, kHighestTenExponent)));
  if (scaled >= kDoubleOverflow) raise_error(err::overflow);
  // A single rounding, to nearest even, also for a result among the denormals.
  const double magnitude = static_cast<double>(scaled);
  return std::copysign(magnitude, number.negative ? -1.0 : 1.0);
}

double read_decimal_number(Scanner& in) {
  const DecimalText number = read_decimal_text(in);
  in.peek_past_skippable();
  const char suffix = take_suffix(in);
  if (suffix != '\0') check_suffix(suffix, whole_value(number));
  return decimal_value(number);
}

}  // namespace

NumberReading read_number(std::string_view text, Target target) {
  Scanner in(text);
  in.skip_blanks();
  const double value = in.peek() == '&' ? read_prefix_number(in) : read_decimal_number(in);
  in.skip_blanks();
  return {target == Target::single_precision ? to_single(value) : value, in.pos()};
}

double number_value(std::string_view text) {
  return read_number(text, Target::double_precision).value;
}

float to_single(double value) {
  const float single = static_cast<float>(value);
  if (std::isinf(single)) raise_error(err::overflow);
  return single;
}

}  // namespace vornel
