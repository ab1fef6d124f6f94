/*
 * Checks that the current floating-point rounding mode is to nearest.
 */
#include "platform/host/host_machine.hpp"

#include <cfenv>

namespace vornel::platform::host {

bool HostMachine::floating_point_ready() {
  return std::fegetround() == FE_TONEAREST;
}

}  // namespace vornel::platform::host
