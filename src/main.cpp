/*
 * Hands a copy of the environment to the host platform, runs the program on it and restores the
 * terminal before returning the exit status.
 */
#include <string>
#include <vector>

#include "lifetime/program.hpp"
#include "platform/host/host_platform.hpp"

extern char** environ;

int main() {
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);

  vornel::platform::host::HostPlatform host(std::move(environment));
  vornel::Program program(host.platform());
  const int status = vornel::run_program(program);
  host.restore_terminal();
  return status;
}
