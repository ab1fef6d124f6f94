#pragma once

#include <string>

namespace vornel::platform::posix {

// The directory part of a host path: "." for a bare name, "/" for a name in
// the root.
inline std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of a host path.
inline std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vornel::platform::posix
