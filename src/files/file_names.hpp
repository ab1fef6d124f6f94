#pragma once

#include <string>
#include <string_view>

#include "platform/dos.hpp"

namespace vornel::files {

inline constexpr std::size_t kMaxFullPath = 129;

// A name text in the one form in which DOS receives it.
struct FullPath {
  std::string path;     // drive letter and colon first, upper case, 8.3 parts
  bool device = false;  // the name has the device form ("LPT1:" and the like)
  // The same path with each part as the name text has it, before upper case
  // and shortening: a part longer than 8.3 whole, the drive and the start
  // directory as in `path`.
  std::string written;
  bool relative = false;  // the drive's current directory was put in front
};

// Normalises a file name: absolute, upper case, every part in its short form.
// Raises error 52 for an empty name, 68 when the drive's current directory
// cannot be read, 64 for a name that breaks the name rules.
FullPath full_path(std::string_view name, platform::Dos& dos);

}  // namespace vornel::files
