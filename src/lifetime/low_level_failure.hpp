#pragma once

#include <cstdint>

namespace vornel::lifetime {

// The failures of start-up that come before the run-time errors can be
// reported: each ends the program with a text of its own and exit status 255.
// Thrown as they are.
enum class LowLevelFailure : std::uint8_t {
  stack_overflow,             // R6000: the stack does not fit the data area
  floating_point_not_loaded,  // R6002: the floating-point support cannot start
  integer_divide_by_zero,     // R6003: a divide fault before the run-time handler is in place
};

}  // namespace vornel::lifetime
