/*
 * Asks the C floating-point environment for its current rounding mode.
 */
#include "platform/pc/host_machine.hpp"

#include <cfenv>

namespace vornel::platform::pc {

bool HostMachine::floating_point_ready() {
  return std::fegetround() == FE_TONEAREST;
}

}  // namespace vornel::platform::pc
