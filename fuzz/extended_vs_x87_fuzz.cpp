// The software extended type against the x87 FPU, on hosts where long
// double is the FPU's format (elsewhere every input passes). Input layout:
// one byte choosing the operation (its value modulo 4: product, rounding to
// double, from a double, from an integer), then the operands, each in its
// own layout, low byte first:
//   - an extended value: a 16-bit word of sign (bit 15) and exponent
//     (exponent 7FFFh is taken as 7FFEh), then the 64-bit mantissa, whose
//     leading bit is set for a nonzero exponent and cleared for exponent 0;
//   - a double: its 64 bits (infinities and NaNs are left out);
//   - an integer: its 64 bits.

#include <bit>
#include <cmath>
#include <cstdint>

#include "checks/x87_reference.hpp"
#include "fuzz_input.hpp"

namespace fuzzing = vornel::fuzzing;
namespace x87_reference = vornel::fields::x87_reference;
using vornel::fields::Extended;

namespace {

std::uint64_t quad(fuzzing::FuzzInput& input) {
  std::uint64_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::uint64_t{input.word()} << 16 * i;
  return value;
}

Extended extended(fuzzing::FuzzInput& input) {
  const std::uint16_t sign_and_exponent = input.word();
  const auto exponent = static_cast<std::uint16_t>(sign_and_exponent & 0x7FFF);
  return x87_reference::Operands::canonical(exponent == 0x7FFF ? 0x7FFE : exponent, quad(input),
                                            (sign_and_exponent & 0x8000) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if VORNEL_HOST_HAS_X87
  fuzzing::FuzzInput input(data, size);
  x87_reference::Tally tally;
  switch (input.byte() % 4) {
    case 0: {
      const Extended a = extended(input);
      x87_reference::compare_product(a, extended(input), tally);
      break;
    }
    case 1:
      x87_reference::compare_to_double(extended(input), tally);
      break;
    case 2: {
      const double d = std::bit_cast<double>(quad(input));
      if (!std::isfinite(d)) return 0;
      x87_reference::compare_from_double(d, tally);
      break;
    }
    default:
      x87_reference::compare_from_integer(quad(input), tally);
      break;
  }
  for (const auto& difference : tally.examples) fuzzing::require(false, difference);
#else
  (void)data;
  (void)size;
#endif
  return 0;
}
