#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/drive.hpp"
#include "platform/dos/host_files.hpp"

namespace vornel::platform::dos {

// The drives of DOS on a host. They are the host's own drives (the host
// root as C: on a host with one tree, every drive letter on a host that has
// them), and every letter that the environment maps: each of VORNEL_DRIVE_A
// to VORNEL_DRIVE_Z that is set and not empty names the host directory of
// its letter (a relative one lies below the start directory). Other letters
// name no drive.
//
// The current drive is the mapped drive that holds the start directory (of
// several, the one whose directory lies deepest; of equal ones, the first
// letter), else the host's drive that holds it, else C:. A drive that holds
// the start directory has it as its current directory, below the drive's
// root in DOS form. Another mapped drive has its root as its current
// directory, save C: when it is the current drive without holding the
// start directory: its current directory then stands for the start
// directory (see Drive), so that relative names always mean the real start
// directory. A host drive keeps the current directory the host gives it.
//
// A mapped drive whose directory is missing or cannot be entered is not
// ready (see Drive); one whose relative directory cannot be placed,
// because the start directory cannot be told, is never ready.
class Drives {
 public:
  // The drives of `environment` on the host `files`, which must outlive them.
  Drives(HostFiles& files, const std::vector<std::string>& environment);
  // C: alone, the current drive.
  explicit Drives(Drive c);

  // The current drive: 0 is A.
  std::uint8_t current_drive() const { return current_; }
  // The current directory of a drive (upper-case letter) in DOS form; none
  // when there is no such drive or its current directory cannot be told.
  std::optional<std::string> current_directory(char letter) const;
  // Where a full DOS path lies, on the drive it names; a letter that names
  // no drive gives a path that is not found.
  Drive::Place locate(DosPath path) const;

 private:
  // A drive; no disk when its directory cannot be placed.
  struct Letter {
    std::optional<Drive> disk;
  };
  const Letter* letter(char letter) const;

  std::array<std::optional<Letter>, 26> letters_;
  std::uint8_t current_ = 2;  // C:
};

}  // namespace vornel::platform::dos
