#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/names.hpp"

namespace vornel::platform::windows {

// The drives of DOS on Windows. On the host every letter is the host's own
// drive, with its own current directory; the current drive is that of the
// process's current directory. For tests, C: alone may stand for a host
// directory.
//
// Names. Host names are compared ignoring case, as Windows compares them. A
// part of a DOS path reaches the host entry of its name directly, and
// through Windows' own short names where the volume keeps them. Otherwise
// the directory is listed: a directory on the way matches an entry whose
// short form (see dos_names) or short name equals the part; the file itself
// an entry whose alias or short name it is, never a longer name through its
// shortened form. Two or more entries that match and none named so: the
// part is ambiguous and matches none. A part shortened by the name rules is
// first looked for in full, as it was written.
//
// The current directory. Each part appears in DOS form: its short name in
// upper case, or where it has none, its short form or alias. At most 64
// characters: the upper parts of a deeper directory appear as one part of
// their own, "~" and seven hexadecimal digits of a hash of their host path,
// which leads back to that host directory.
class WinDrives {
 public:
  static constexpr std::size_t kMaxCurrentDirectory = 64;

  // The host's own drives.
  WinDrives();
  // C: alone: its root the host directory `root`, its current directory the
  // host directory `current`, which lies in it. C: is the current drive.
  WinDrives(std::wstring root, std::wstring current);

  // Where a DOS path lies on the host.
  struct Place {
    std::wstring host_path;  // where the last part is, or would be created
    bool exists = false;     // the last part names an existing entry
    // 3 when the path is of no drive's form or a directory on the way is
    // missing or ambiguous, 2 when only the last part is, 4 when a directory
    // could not be listed for lack of handles.
    std::uint16_t error = dos_error::none;
    // The last part names a device of DOS, in whatever directory.
    std::optional<DosDevice> device;
    // The drive is missing, or holds no medium; then nothing else is told.
    bool not_ready = false;
  };
  Place locate(DosPath path) const;

  // The current drive: 0 is A.
  std::uint8_t current_drive() const;
  // The current directory of a drive (upper-case letter) in DOS form, without
  // a leading backslash; none when there is no such drive.
  std::optional<std::string> current_directory(char letter) const;

 private:
  struct Drive {
    std::wstring root;  // with its trailing backslash
    std::wstring current;
  };
  // The current directory in DOS form, and what its hidden upper parts stand for.
  struct CurrentForm {
    std::string dos;
    std::string hidden_alias;  // empty when no part is hidden
    std::wstring hidden_directory;
  };
  struct Match {
    std::optional<std::wstring> name;
    bool directory = false;
    std::uint16_t error = dos_error::none;
  };
  struct Part {
    std::string dos;
    std::string full;  // the part as written, when the name rules shortened it
    bool last = false;
  };

  std::optional<Drive> drive(char letter) const;
  std::optional<CurrentForm> current_form(const Drive& drive) const;
  Match match_part(const std::wstring& directory, const Part& part) const;

  // The table of tests: C: alone. None on the host.
  std::optional<Drive> table_;
};

}  // namespace vornel::platform::windows
