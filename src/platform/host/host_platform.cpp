/*
 * Wires the platform together, with the working directory falling back to the root when getcwd
 * fails.
 */
#include "platform/host/host_platform.hpp"

#include <unistd.h>

#include <climits>

namespace vornel::platform::host {

namespace {

std::string working_directory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

}  // namespace

// The DOS side takes this object as its console.
HostPlatform::HostPlatform(std::vector<std::string> environment)
    : video_(terminal_),
      keyboard_(terminal_, video_),
      dos_(HostDisk("/", working_directory()), *this, std::move(environment)) {}

}  // namespace vornel::platform::host
