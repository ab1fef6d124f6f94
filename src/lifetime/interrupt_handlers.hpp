#pragma once

#include <cstdint>

#include "platform/dos.hpp"
#include "platform/machine.hpp"

namespace vornel::lifetime {

// The vectors that start-up puts in place: the addresses of the program's
// handlers in its run-time code and, where the platform can raise the
// interrupt, the code that runs.
//
// The divide fault comes to one of two handlers: before the run-time errors
// can be reported, the one that ends the program with R6003; after that, the
// one that raises error 11 "Division by zero". The critical-error handler
// turns a device failure into its numbered error.
//
// The overflow trap, the coprocessor's faults, the floating-point entries and
// Ctrl-C through DOS are never raised on these platforms: the arithmetic is
// the host's own, no code traps on overflow, and DOS break checking stays
// off. Their vectors point at the program's entries but hold no code.
platform::Vector r6003_vector();
platform::Vector division_by_zero_vector();
platform::Vector critical_error_vector(platform::Dos& dos);
platform::Vector overflow_trap_vector();
platform::Vector coprocessor_fault_vector();
platform::Vector ctrl_c_vector();
// Vectors 34h to 3Dh: the eight groups of x87 instructions, one with a
// segment override, and the wait.
platform::Vector floating_point_vector(std::uint8_t number);

}  // namespace vornel::lifetime
