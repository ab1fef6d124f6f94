// The printed form of a single from an arbitrary 32-bit pattern, held to the
// exact-decimal reference of the checks: it must match the reference built
// on the fast path's sixteen digits always, and the one built on the exact
// digits unless the sixteen digits differ inside the explained window.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "checks/number_text_reference.hpp"
#include "fuzz_input.hpp"

namespace fuzzing = vornel::fuzzing;
namespace number_text_reference = vornel::fields::number_text_reference;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint16_t low = input.word();
  const std::uint16_t high = input.word();
  const float value = std::bit_cast<float>(static_cast<std::uint32_t>(low | high << 16));
  // Infinities and NaNs are no values of the system: a conversion that would
  // give one raises "Overflow" instead.
  if (!std::isfinite(value)) return 0;
  static const std::string half_unit = number_text_reference::half_unit_fraction();
  number_text_reference::Tally tally;
  number_text_reference::check(value, true, half_unit, tally);
  for (const std::string& failure : tally.failures) fuzzing::require(false, failure);
  fuzzing::require(tally.unexplained == 0, "a difference from the reference left unexplained");
  fuzzing::require(tally.printed_differences_from_exact == 0,
                   "the printed form differs from the exact decimal's");
  return 0;
}
