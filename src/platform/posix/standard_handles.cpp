#include "platform/posix/standard_handles.hpp"

namespace vornel::platform::posix {

void StandardHandles::wait(const std::function<bool()>& got_input) {
  if (terminal_.is_open()) video_.present();
  do {
    requests_.serve();
  } while (!got_input());
}

void StandardHandles::wait_for_standard_input() {
  wait([this] { return terminal_.signals().wait_for_input(0); });
}

}  // namespace vornel::platform::posix
