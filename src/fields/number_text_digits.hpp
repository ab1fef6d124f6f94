#pragma once

#include <cstdint>

namespace vornel::fields::number_text {

// The sixteen significant digits of a magnitude, as the first sixteen decimal
// digits of a 64-bit binary fraction: the magnitude scaled into 0.1 to 1,
// with just under half a unit of the sixteenth decimal place added. The
// magnitude is 0.d1 d2 ... d16 × 10^exponent, rounded at d16.
struct SixteenDigits {
  std::uint64_t fraction;  // in units of 2^-64
  int exponent;
};

// The first step of the printed form, for a positive magnitude widened from
// single precision; it scales in extended precision. Kept apart so that the
// checks can compare it with exact decimal arithmetic.
SixteenDigits sixteen_digits(double magnitude);

}  // namespace vornel::fields::number_text
