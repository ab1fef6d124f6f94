// Text to number on arbitrary texts, held on every input to a model: the
// syntax of a decimal number read character by character, and its value
// through the exact reference of the checks (the extended-precision steps
// carried out with exact integers). The value, the position after the number
// and the error raised must all agree, for both targets; the fast paths of
// the conversion have no part in the model. A prefix number (&H, &O, &) is
// read for its position and errors only.

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/runtime_error.hpp"
#include "checks/text_number_reference.hpp"
#include "fields/text_number.hpp"
#include "fuzz_input.hpp"

using vornel::base::RuntimeError;
using vornel::fields::kHighestTenExponent;
using vornel::fields::kLowestTenExponent;
using vornel::fields::number_value;
using vornel::fields::NumberReading;
using vornel::fields::read_number;
using vornel::fields::Target;
namespace fuzzing = vornel::fuzzing;
namespace err = vornel::base::err;
namespace text_number_reference = vornel::fields::text_number_reference;

namespace {

constexpr int kMantissaDigits = 18;
constexpr int kExponentLimit = 32767;

// What a reading gives: the value's bits and the position after the number,
// or the error raised.
struct Outcome {
  std::uint64_t bits = 0;
  std::size_t next = 0;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(double value, std::size_t next) {
  return {std::bit_cast<std::uint64_t>(value), next, 0};
}

Outcome failed(int error) {
  return {0, 0, error};
}

// The text as the model reads it: a 00h, or the end, ends it.
class Characters {
 public:
  explicit Characters(std::string_view text) : text_(text) {}
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void advance() { ++at_; }
  std::size_t at() const { return at_; }
  void skip_blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n') advance();
  }
  // Blanks, tabs, line feeds and carriage returns may stand anywhere inside
  // a decimal number.
  char peek_past_skippable() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') advance();
    return peek();
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number as its syntax gives it: the significant digits, all of
// them, and where the point stood among them.
struct Decimal {
  bool negative = false;
  std::string significant;        // from the first nonzero digit on
  std::int64_t before_point = 0;  // significant digits before the point
  std::int64_t zeros_after = 0;   // zeros between the point and the first significant digit
  bool has_digits = false;
  bool has_point = false;
  bool has_exponent_letter = false;
  int exponent = 0;
};

void read_mantissa(Characters& in, Decimal& d) {
  for (;;) {
    const char c = in.peek_past_skippable();
    if (is_digit(c)) {
      d.has_digits = true;
      if (c == '0' && d.significant.empty()) {
        d.zeros_after += d.has_point;
      } else {
        d.significant += c;
        d.before_point += !d.has_point;
      }
      in.advance();
    } else if (c == '.' && !d.has_point) {
      d.has_point = true;
      in.advance();
    } else {
      // A second point ends the number; ahead of any digit it is used up.
      if (c == '.' && !d.has_digits) in.advance();
      return;
    }
  }
}

void read_exponent(Characters& in, Decimal& d) {
  const char letter = in.peek_past_skippable();
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return;
  in.advance();
  d.has_exponent_letter = true;
  const char sign = in.peek_past_skippable();
  if (sign == '-' || sign == '+') in.advance();
  int exponent = 0;
  for (char c = in.peek_past_skippable(); is_digit(c); c = in.peek_past_skippable()) {
    in.advance();
    exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
  }
  d.exponent = sign == '-' ? -exponent : exponent;
}

// The whole value a "%" or "&" suffix asks for: digits and nothing else,
// in the signed 32-bit range.
std::optional<std::int64_t> whole_value(const Decimal& d) {
  if (!d.has_digits || d.has_point || d.has_exponent_letter || d.significant.size() > 10) {
    return std::nullopt;
  }
  const std::int64_t magnitude = d.significant.empty() ? 0 : std::stoll(d.significant);
  if (magnitude > (d.negative ? 0x80000000LL : 0x7FFFFFFFLL)) return std::nullopt;
  return d.negative ? -magnitude : magnitude;
}

// The first eighteen significant digits, times 10^scale, through the exact
// steps; none beyond the doubles.
std::optional<double> reference_magnitude(const Decimal& d) {
  const std::string digits = d.significant.substr(0, kMantissaDigits);
  std::uint64_t mantissa = std::stoull(digits);
  for (std::size_t i = digits.size(); i < kMantissaDigits; ++i) mantissa *= 10;
  const std::int64_t scale = d.exponent + d.before_point - d.zeros_after - kMantissaDigits;
  const auto exponent =
      static_cast<int>(std::clamp<std::int64_t>(scale, kLowestTenExponent, kHighestTenExponent));
  return text_number_reference::to_double(
      text_number_reference::reference_scale(mantissa, exponent));
}

Outcome model_decimal(Characters& in) {
  Decimal d;
  const char sign = in.peek_past_skippable();
  d.negative = sign == '-';
  if (sign == '-' || sign == '+') in.advance();
  read_mantissa(in, d);
  read_exponent(in, d);
  const char suffix = in.peek_past_skippable();
  if (suffix == '%' || suffix == '&' || suffix == '!' || suffix == '#') {
    in.advance();
    const std::optional<std::int64_t> whole = whole_value(d);
    if (suffix == '%' && !(whole && *whole >= -32768 && *whole <= 32767)) {
      return failed(err::type_mismatch);
    }
    if (suffix == '&' && !whole) return failed(err::type_mismatch);
  }
  double value = 0;  // positive, whatever the sign, without a significant digit
  if (!d.significant.empty()) {
    const std::optional<double> magnitude = reference_magnitude(d);
    if (!magnitude) return failed(err::overflow);
    value = d.negative ? -*magnitude : *magnitude;
  }
  in.skip_blanks();
  return outcome_of(value, in.at());
}

Outcome reading(std::string_view text, Target target) {
  try {
    const NumberReading r = read_number(text, target);
    return outcome_of(r.value, r.next);
  } catch (const RuntimeError& error) {
    return failed(error.number);
  }
}

Outcome value_reading(std::string_view text) {
  try {
    return {std::bit_cast<std::uint64_t>(number_value(text)), 0, 0};
  } catch (const RuntimeError& error) {
    return failed(error.number);
  }
}

// The model's single: the double rounded to the nearest single, "Overflow"
// where that is beyond the singles.
Outcome as_single(Outcome double_outcome) {
  if (double_outcome.error != 0) return double_outcome;
  const auto single = static_cast<float>(std::bit_cast<double>(double_outcome.bits));
  if (std::isinf(single)) return failed(err::overflow);
  return outcome_of(single, double_outcome.next);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::string_view text = input.rest();
  const Outcome as_double = reading(text, Target::double_precision);
  const Outcome single = reading(text, Target::single_precision);
  Outcome value = value_reading(text);
  value.next = as_double.next;
  fuzzing::require(value == as_double, "number_value and read_number disagree");
  fuzzing::require(as_double.next <= text.size(), "the position after the number is past the text");

  Characters in(text);
  in.skip_blanks();
  if (in.peek() == '&') {
    fuzzing::require(single.error != 0 || as_single(as_double) == single,
                     "a prefix number reads otherwise for a single");
    return 0;
  }
  const Outcome model = model_decimal(in);
  fuzzing::require(as_double == model, "the double differs from the exact steps");
  fuzzing::require(single == as_single(model), "the single differs from the exact steps");
  return 0;
}
