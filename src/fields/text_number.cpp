#include "fields/text_number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/runtime_error.hpp"
#include "base/text.hpp"
#include "fields/extended.hpp"
#include "fields/powers_of_ten.hpp"

namespace vornel {
namespace {

// The mantissa of a decimal number always holds this many digits.
constexpr int kMantissaDigits = 18;

// The exponent after the letter stops growing here.
constexpr int kExponentLimit = 32767;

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

// 10^0 to 10^17 as doubles, all of them exact.
constexpr std::array<double, 18> kDoublePowersOfTen = [] {
  std::array<double, 18> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) powers[k] = static_cast<double>(kPowersOfTen[k]);
  return powers;
}();

// Every whole number below 2^53 is a double.
constexpr std::uint64_t kExactInDouble = std::uint64_t{1} << 53;

// The digits d with d * 10^s below 2^53 are those below entry s, the last
// being 10^15 (10^16 alone is beyond).
constexpr std::array<std::uint64_t, 16> kExactInDoubleOver = [] {
  std::array<std::uint64_t, 16> limits{};
  for (std::size_t s = 0; s < limits.size(); ++s) {
    limits[s] = (kExactInDouble - 1) / kPowersOfTen[s] + 1;
  }
  return limits;
}();

// A set of characters below 64, one bit each.
constexpr std::uint64_t characters(std::string_view set) {
  std::uint64_t mask = 0;
  for (const char c : set) mask |= std::uint64_t{1} << c;
  return mask;
}

// Blanks, tabs, line feeds and carriage returns: a decimal number ignores
// them wherever they stand.
constexpr std::uint64_t kSkippable = characters(" \t\n\r");
constexpr std::uint64_t kSuffixes = characters("%&!#");

bool is_one_of(char c, std::uint64_t set) {
  const auto u = static_cast<unsigned char>(c);
  return u < 64 && (set >> u & 1) != 0;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_skippable(char c) {
  return is_one_of(c, kSkippable);
}

bool is_suffix(char c) {
  return is_one_of(c, kSuffixes);
}

// ---- Eight characters at once, the first in the lowest byte ----

static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kZeros = 0x3030303030303030;  // eight '0'

// The eight characters from p on, with 00h for those at or beyond end.
std::uint64_t eight_at(const char* p, const char* end) {
  const auto left = static_cast<std::size_t>(end - p);
  std::uint64_t chunk = 0;
  if (left >= 8) {
    std::memcpy(&chunk, p, 8);
  } else if (left >= 4) {  // two loads of four that overlap
    std::uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + left - 4, 4);
    chunk = low | std::uint64_t{high} << 8 * (left - 4);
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
int leading_digits(std::uint64_t chunk) {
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
std::uint32_t value_of_leading_digits(std::uint64_t chunk, int count) {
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
std::uint32_t value_of_few_digits(std::uint64_t chunk, int count) {
  const int half_shift = 16 - 4 * count;
  std::uint32_t digits = (static_cast<std::uint32_t>(chunk) - 0x30303030u)
                         << half_shift << half_shift;
  digits = digits * 10 + (digits >> 8);  // pairs of digits, in the first and the third byte
  return (digits & 0xFF) * 100 + (digits >> 16 & 0xFF);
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
// A decimal number with significant digits is taken as the whole number D of
// those digits (n of them, at most 18) and the scale s that makes its value
// x = D * 10^s. Its mantissa M is D with zeros appended up to 18 digits,
// M = D * 10^(18 - n), and e = s + n - 18, so that M * 10^e = x.
//
// The extended steps round at most six times (the three table entries and
// the three products), each time within a factor 1 + 2^-64, so they end
// within a factor 1 + 6.0000001 * 2^-64 of x. When no midpoint between
// doubles lies that close to x, rounding their result to double gives the
// double nearest x, which the first two paths below find more quickly.

// D * 10^s when it is a whole number below 2^53. Then x is a double, whose
// neighbours lie more than a factor 1 + 2^-54 from it, so the steps give x
// back, far below the overflow boundary. (Such an s lies in 0 to 15, so e
// lies in -17 to 15 and is not limited.)
bool exact_whole_value(std::uint64_t digits, std::int64_t scale, double& value) {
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
bool certified_quotient(std::uint64_t digits, std::int64_t scale, double& value) {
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
  value = q;
  return true;
}

// M * 10^e through the extended steps, rounded to double once; raises error 6
// "Overflow" beyond the double range. The conversion rounds to nearest even,
// also for a result among the denormals, and gives infinity exactly for the
// values from 2^1024 - 2^970 on (the midpoint above the largest double, which
// ties to the even 2^1024).
double scaled_value(std::uint64_t digits, int count, std::int64_t scale) {
  const std::uint64_t mantissa = digits * kPowersOfTen[kMantissaDigits - count];
  const auto exponent = static_cast<int>(std::clamp<std::int64_t>(
      scale + count - kMantissaDigits, kLowestTenExponent, kHighestTenExponent));
  const double value = static_cast<double>(scale_by_power_of_ten(mantissa, exponent));
  if (std::isinf(value)) raise_error(err::overflow);
  return value;
}

// The double value of a decimal number with significant digits D and scale
// s; count is the number of digits of D, or 0 where the caller does not know
// it. Raises error 6 "Overflow" beyond the double range.
inline double decimal_value(bool negative, std::uint64_t digits, int count, std::int64_t scale) {
  if (digits == 0) return 0;  // positive, whatever the sign
  double magnitude;
  if (!exact_whole_value(digits, scale, magnitude) &&
      !certified_quotient(digits, scale, magnitude)) {
    magnitude = scaled_value(digits, count != 0 ? count : digit_count(digits), scale);
  }
  // The sign goes on without a branch, as it follows no pattern.
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) | std::uint64_t{negative}
                                                                             << 63);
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
// after those. A point among them, where one may stand, is taken out, those
// after it moving down by one and a 00h coming in at the top. Gives whether
// the run goes on past the eight; if so, they are all used up, whatever the
// digits were, so that the next eight are found without waiting for them.
inline bool take_eight(DigitRun& run, std::uint64_t chunk, int width, bool point_allowed) {
  const char* const start = run.p + width - 8;
  int count = leading_digits(chunk);
  int point = 0;
  if (point_allowed && run.point < 0 && count < width &&
      static_cast<char>(chunk >> 8 * count) == '.') {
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
inline DigitRun take_digits(const char* p, const char* end, std::uint64_t chunk, int width,
                            bool point_allowed) {
  DigitRun run;
  run.p = p;
  if (take_eight(run, chunk, width, point_allowed) &&
      take_eight(run, eight_at(run.p, end), 8, point_allowed) &&
      take_eight(run, eight_at(run.p, end), 8, point_allowed)) {
    run.count = kMantissaDigits + 1;
  }
  return run;
}

// Takes a sign off the eight characters at p: whether it was a minus sign.
bool take_sign(const char*& p, std::uint64_t& chunk, int& width) {
  const auto sign = static_cast<char>(chunk);
  const int length = sign == '-' || sign == '+' ? 1 : 0;
  chunk >>= 8 * length;
  width -= length;
  p += length;
  return sign == '-';
}

// The value of a decimal number in its usual form at p, with p moved to the
// character after it; false, and p where it was, for any other text. The
// usual form: a sign, digits with a point among them, an exponent letter, a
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
                                                             double& value) {
  constexpr int kExponentDigits = 4;  // 9999 stays below the exponent limit
  const char* q = p;
  std::uint64_t chunk = eight_at(q, end);
  int width = 8;
  const bool negative = take_sign(q, chunk, width);
  const auto first = static_cast<char>(chunk);
  const DigitRun mantissa = take_digits(q, end, chunk, width, true);
  q = mantissa.p;
  auto next = static_cast<char>(mantissa.next);
  // A second point ahead of any digit would be used up.
  if (mantissa.count > kMantissaDigits || (next == '.' && mantissa.count == 0)) return false;

  int exponent = 0;
  if (upper(next) == 'E' || upper(next) == 'D') {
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
  value =
      decimal_value(negative, mantissa.value,
                    all_significant ? static_cast<int>(mantissa.count) : 0, exponent - after_point);
  return true;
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
  return decimal_value(number.negative, m.digits, m.count,
                       number.exponent + m.before_point - m.zeros_after_point - m.count);
}

// The number at the scanner, after the blanks ahead of it, in any form, and
// the blanks after it passed over.
double read_number_of_any_form(Scanner& in) {
  const double value = in.peek() == '&' ? read_prefix_number(in) : read_decimal_number(in);
  in.skip_blanks();
  return value;
}

}  // namespace

// Both conversions read a decimal number in its usual form, the most
// frequent, through its own reader first. The character after such a number
// is not skippable, so no blanks follow it to pass over.
NumberReading read_number(std::string_view text, Target target) {
  Scanner in(text);
  in.skip_blanks();
  const char* after = in.here();
  double value;
  if (read_usual_decimal_number(after, in.end(), value)) {
    in.move_to(after);
  } else {
    value = read_number_of_any_form(in);
  }
  return {target == Target::single_precision ? to_single(value) : value, in.pos()};
}

double number_value(std::string_view text) {
  Scanner in(text);
  in.skip_blanks();
  const char* after = in.here();
  double value;
  if (read_usual_decimal_number(after, in.end(), value)) return value;
  return read_number_of_any_form(in);
}

float to_single(double value) {
  const float single = static_cast<float>(value);
  if (std::isinf(single)) raise_error(err::overflow);
  return single;
}

}  // namespace vornel
