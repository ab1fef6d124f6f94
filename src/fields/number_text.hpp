#pragma once

#include <string>

namespace vornel::fields {

// The printed form of a single-precision number: the sign position ("-" or a
// blank), at most seven significant digits in plain or exponent form, and one
// trailing blank. " 3 " for 3, "-2 " for -2, " 1.234568E+07 " for 12345678.
std::string printed_form(float value);

}  // namespace vornel::fields
