#pragma once

#include <cstddef>
#include <string_view>

namespace vornel::fields {

// The precision of the value that a conversion delivers.
enum class Target { single_precision, double_precision };

// A number read from the start of a text: its value (for a single-precision
// target, already rounded to single and held exactly in the double), and the
// index of the first character after the number and its type suffix, once the
// blanks, tabs and line feeds that follow have been passed over.
struct NumberReading {
  double value = 0;
  std::size_t next = 0;
};

// Reads the longest number at the start of text and converts it for target.
// A text that does not start with a number gives 0. Raises error 6 "Overflow"
// for a value beyond the target's range and error 13 "Type mismatch" for a
// type suffix that the number does not meet.
NumberReading read_number(std::string_view text, Target target);

// The number value of a text, in double precision.
double number_value(std::string_view text);

// Rounds a double to the nearest single; raises error 6 "Overflow" for a
// magnitude beyond the largest single.
float to_single(double value);

}  // namespace vornel::fields
