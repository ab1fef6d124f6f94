/*
 * Reports floating point ready only while the host rounds to nearest.
 */
#include "platform/posix/host_machine.hpp"

#include <cfenv>

namespace vornel::platform::posix {

bool HostMachine::floating_point_ready() {
  return std::fegetround() == FE_TONEAREST;
}

}  // namespace vornel::platform::posix
