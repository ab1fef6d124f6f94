#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/posix/host_disk.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The drives of DOS on the host. C: is the host root "/" unless the
// environment maps it; every letter that the environment maps is a drive
// whose root is the host directory it names (a relative one lies below the
// start directory). Other letters name no drive.
//
// The current drive is the mapped drive that holds the start directory (of
// several, the one whose directory lies deepest; of equal ones, the first
// letter), else C:. A drive that holds the start directory has it as its
// current directory, below the drive's root in DOS form. Another mapped
// drive has its root as its current directory, save C: when it is the
// current drive without holding the start directory: its current directory
// then stands for the start directory (see HostDisk), so that relative names
// always mean the real start directory. An unmapped C: is as it has always
// been: the host root, the start directory its current directory.
//
// A mapped drive whose directory is missing or cannot be entered is not
// ready (see HostDisk); one whose relative directory cannot be placed,
// because the start directory cannot be told, is never ready.
class HostDrives {
 public:
  // A drive letter (A to Z) and its host directory, as the environment names them.
  struct Mapping {
    char letter;
    std::string directory;
  };
  // Drives seen through `calls`, which must outlive them; the start
  // directory is none when the host cannot tell it.
  HostDrives(const SystemCalls& calls, const std::vector<Mapping>& mappings,
             const std::optional<std::string>& start_directory);
  // C: alone, as `c` sees it, the current drive.
  explicit HostDrives(HostDisk c);

  // The current drive: 0 is A.
  std::uint8_t current_drive() const { return current_; }
  // The current directory of a drive (upper-case letter) in DOS form; none
  // when there is no such drive or its current directory cannot be told.
  std::optional<std::string> current_directory(char letter) const;
  // Where a full DOS path lies, on the drive it names; a letter that names
  // no drive gives a path that is not found.
  HostDisk::Place locate(DosPath path) const;

 private:
  // A drive; no disk when its directory cannot be placed.
  struct Drive {
    std::optional<HostDisk> disk;
  };
  const Drive* drive(char letter) const;

  std::array<std::optional<Drive>, 26> drives_;
  std::uint8_t current_ = 2;  // C:
};

}  // namespace vornel::platform::posix
