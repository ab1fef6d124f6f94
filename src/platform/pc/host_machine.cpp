#include "platform/pc/host_machine.hpp"

#include <cfenv>

namespace vornel::platform {

bool HostMachine::floating_point_ready() {
  return std::fegetround() == FE_TONEAREST;
}

}  // namespace vornel::platform
