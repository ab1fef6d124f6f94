#include "app/program.hpp"
#include "platform/end_requested.hpp"
#include "platform/posix/host_platform.hpp"

int main() {
  vornel::platform::posix::HostPlatform host;
  vornel::Program program(host.platform());
  int status = 0;
  try {
    status = vornel::run_program(program);
  } catch (const vornel::platform::EndRequested&) {
    // Asked while the ending waited at its key prompt, when every channel
    // was closed already.
  }
  host.restore_terminal();
  host.end_as_asked();
  return status;
}
