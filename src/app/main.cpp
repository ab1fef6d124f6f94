#include "app/program.hpp"
#include "platform/end_requested.hpp"

// The host the program runs on, chosen by the build's target system.
#if defined(_WIN32)
#error "vornel has no Windows host yet; the POSIX host is the only one built"
#elif defined(__unix__) || defined(__APPLE__)
#include "platform/posix/host_platform.hpp"
using HostPlatform = vornel::platform::posix::HostPlatform;
#else
#error "vornel has no host for this system yet; the POSIX host is the only one built"
#endif

int main() {
  HostPlatform host;
  vornel::app::Program program(host.platform());
  int status = 0;
  try {
    status = vornel::app::run_program(program);
  } catch (const vornel::platform::EndRequested&) {
    // Asked while the ending waited at its key prompt, when every channel
    // was closed already.
  }
  host.restore_terminal();
  host.end_as_asked();
  return status;
}
