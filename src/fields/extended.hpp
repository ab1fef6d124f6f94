#pragma once

#include <limits>

namespace vornel::fields {

// The 80-bit extended precision in which the number conversions work: a
// 64-bit mantissa, rounding to nearest even. The build refuses a host on which
// long double is anything else.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "the number conversions need long double to be 80-bit extended precision");
static_assert(std::numeric_limits<Extended>::round_style == std::round_to_nearest);

}  // namespace vornel::fields
