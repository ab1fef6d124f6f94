/*
 * Builds the vectors that start-up installs, each a fixed address paired with the code to run, if
 * it has any. The two divide handlers and the critical-error handler carry code; the rest hold an
 * address alone.
 */
#include "lifetime/interrupt_handlers.hpp"

#include "base/runtime_error.hpp"
#include "files/critical_errors.hpp"
#include "lifetime/low_level_failure.hpp"

namespace vornel::lifetime {

using base::raise_error;
using files::critical_error_handler;
namespace err = base::err;

namespace {

// The segment of the program's run-time code, and where each handler starts
// in it.
constexpr std::uint16_t kRuntimeSegment = 0x0F62;
constexpr std::uint16_t kR6003 = 0x0012;
constexpr std::uint16_t kDivisionByZero = 0x0034;
constexpr std::uint16_t kOverflowTrap = 0x0056;
constexpr std::uint16_t kCriticalError = 0x0078;
constexpr std::uint16_t kCoprocessorFault = 0x00A4;
constexpr std::uint16_t kCtrlC = 0x00C6;
constexpr std::uint16_t kFloatingPoint = 0x0100;
constexpr std::uint16_t kFloatingPointEntrySize = 8;

platform::Vector entry(std::uint16_t offset, platform::InterruptHandler handler = {}) {
  return {{kRuntimeSegment, offset}, std::move(handler)};
}

}  // namespace

platform::Vector r6003_vector() {
  // The exception passes out through whatever raised the interrupt, so control does not return to
  // the faulting division.
  return entry(kR6003, [](const platform::InterruptCall&) {
    throw LowLevelFailure::integer_divide_by_zero;
  });
}

platform::Vector division_by_zero_vector() {
  return entry(kDivisionByZero,
               [](const platform::InterruptCall&) { raise_error(err::division_by_zero); });
}

platform::Vector critical_error_vector(platform::Dos& dos) {
  return entry(kCriticalError, critical_error_handler(dos));
}

platform::Vector overflow_trap_vector() {
  return entry(kOverflowTrap);
}

platform::Vector coprocessor_fault_vector() {
  return entry(kCoprocessorFault);
}

platform::Vector ctrl_c_vector() {
  return entry(kCtrlC);
}

// The entries lie 8 bytes apart in vector order: 34h gives offset 0100h, 35h 0108h and 3Dh 0148h.
// A number below the first would give an offset in front of the table.
platform::Vector floating_point_vector(std::uint8_t number) {
  const int index = number - platform::vector_number::floating_point_first;
  return entry(static_cast<std::uint16_t>(kFloatingPoint + index * kFloatingPointEntrySize));
}

}  // namespace vornel::lifetime
