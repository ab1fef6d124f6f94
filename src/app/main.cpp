#include "app/program.hpp"
#include "platform/host/host_platform.hpp"

int main() {
  vornel::platform::host::HostPlatform host;
  vornel::Program program(host.platform());
  const int status = vornel::run_program(program);
  host.restore_terminal();
  return status;
}
