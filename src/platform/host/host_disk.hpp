#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"

namespace vornel::platform::host {

// The host file system seen as drive C: of DOS. C:\ is the host directory
// `root` (the host root "/" in the real program, a temporary directory in
// tests); the current directory of C: is the host working directory.
//
// A DOS name part matches a host entry whose short form equals it. The short
// form of a host name is the name put through the DOS part rules (upper
// case, eight characters, a dot before a ninth, three of extension); a name
// that has none (a leading dot, a second dot, a character DOS forbids) gets a
// stable alias instead: up to four of its usable characters, "~" and three
// hexadecimal digits of a hash of the whole name. Among several matching
// entries, the one on the way to the working directory wins, then an exact
// case-insensitive match, then the first in byte order.
class HostDisk {
 public:
  HostDisk(std::string root, std::string working_directory);

  // Where a DOS path lies on the host: the host path of its last part, or a
  // DOS error (3 when a directory of the path is missing, 2 when only the last
  // part is).
  struct Place {
    std::string host_path;
    bool exists = false;  // the last part names an existing entry
    std::uint16_t error = dos_error::none;
  };
  Place locate(std::string_view dos_path) const;

  // The current directory of C: in DOS form, without a leading backslash.
  std::string current_directory() const;

  // The short form (or alias) under which a host name appears to DOS.
  static std::string dos_name(std::string_view host_name);

 private:
  std::optional<std::string> match_part(const std::string& host_dir, std::string_view part,
                                        std::size_t depth) const;

  std::string root_;
  std::vector<std::string> working_parts_;  // host names from root to the working directory
};

}  // namespace vornel::platform::host
