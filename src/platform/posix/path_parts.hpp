#pragma once

#include <fcntl.h>

#include <string>

namespace vornel::platform::posix {

// How a directory is held to find paths from: by a descriptor of the path
// alone where the host has them (Linux's O_PATH), which needs no right to
// read the directory.
#ifdef O_PATH
inline constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
inline constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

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
