#pragma once

#include <ostream>

#include "platform/sim/dos_faults.hpp"

namespace vornel::platform::sim {

// How a failed check shows a request of the sim DOS.
inline void PrintTo(const DosRequest& request, std::ostream* out) {
  constexpr const char* kNames[] = {
      "open", "create", "read", "write", "close", "cut", "set device information", "disk reset"};
  *out << kNames[static_cast<int>(request.call)];
  if (request.bytes_asked) *out << " " << request.bytes_asked;
}

}  // namespace vornel::platform::sim
