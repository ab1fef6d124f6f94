#pragma once

#include <ostream>

#include "platform/dos/host_files.hpp"

namespace vornel::platform::dos {

// How a failed check shows a host path: its volume, then each of its names
// after a slash.
inline void PrintTo(const HostPath& path, std::ostream* out) {
  *out << '"' << path.volume;
  for (const std::string& name : path.names) *out << '/' << name;
  *out << '"';
}

}  // namespace vornel::platform::dos
