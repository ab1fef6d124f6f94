#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/host_files.hpp"
#include "platform/dos/names.hpp"

namespace vornel::platform::dos {

// One drive of DOS on a host directory: its root (C:\ for drive C:) is a
// host directory, the host's own root or one that a setting maps to the
// drive; its current directory is a host directory too.
//
// Short forms. The short form of a host name is the name put through the DOS
// part rules (upper case, eight characters, a dot before a ninth, three of
// extension), less what DOS does not keep of a name: blanks at the end of
// the base name or of the extension, and a dot with no extension after it.
// A name that has none (a leading dot, a second dot, a character DOS
// forbids, nothing left) gets a stable alias instead: up to four of its
// usable characters, "~" and three hexadecimal digits of a hash of the whole
// name. Where the host keeps short names of its own, they reach the entry
// too.
//
// Parts. A part of a DOS path is taken as DOS takes it, without the blanks at
// the end of its base name or extension and without a dot that ends it:
// NODES. is NODES, PAGE.00 followed by a blank is PAGE.00, when looking up
// and when creating alike.
//
// Matching. A part that the name rules shortened is first looked for in full,
// as it was written: a host entry of that name (ignoring case) is the one.
// Otherwise a directory on the way matches a host entry whose short form
// equals the DOS part: the one on the way to the current directory first,
// then one whose name equals the part ignoring case (the name in upper case
// before others, which sort after it; of others, the first in byte order),
// then the only one whose short form it is. When two or more share that
// short form and none is named so, the part is ambiguous and matches none:
// no entry is chosen by a guess. The last part, the file itself, matches
// only a host entry whose own name equals it (or the part in full) ignoring
// case, or whose alias it is: a host file with a longer name is not reached
// through its shortened form. A directory that may be searched but not
// listed is looked into by the part as written, in upper case and in lower
// case.
//
// The current directory. DOS reports a current directory of at most 64
// characters. When the short forms of its parts are longer than that, its
// upper parts are reported as one part of their own, "~" and seven
// hexadecimal digits of a hash of their host names, followed by as many of
// its last parts as fit; that first part stands for the host directory
// above them, so relative names and ".." resolve against the current
// directory itself. A current directory outside the root is shown the same
// way, its first part standing for its volume's root (or, when that is too
// long, for the host directory above the parts shown): relative names still
// mean the directories beside and above it, and only a ".." above the
// volume's root leads to the drive's root.
class Drive {
 public:
  static constexpr std::size_t kMaxCurrentDirectory = 64;

  // What the root is: the host's own root, always there, or a directory
  // that may be missing or closed (a mapped one, a drive with removable
  // media): a path through it is then refused as not ready.
  enum class Root { always_there, may_be_missing };

  // The drive `letter` (in upper case) on `root`, its current directory
  // `current` (none when the host cannot tell it), seen through `files`,
  // which must outlive it.
  Drive(HostFiles& files, char letter, HostPath root, std::optional<HostPath> current, Root kind);

  // Where a DOS path lies on the host: the host path of its last part, or a
  // DOS error (3 when the path is of another drive or a directory of the
  // path is missing or ambiguous, 2 when only the last part is, 4 when a
  // directory could not be listed for lack of handles).
  struct Place {
    HostPath host_path;   // where the last part is, or would be created
    bool exists = false;  // the last part names an existing entry
    std::uint16_t error = dos_error::none;
    // The last part names a device of DOS, whatever the directory; then
    // there is no host path.
    std::optional<DosDevice> device;
    // The root is a directory that is missing or cannot be entered; then
    // nothing else is told.
    bool not_ready = false;
  };
  // `written` is the same path with its parts as the name was written (see
  // DosPath); empty when they are as in `dos_path`. A `relative` name is
  // found from the current directory as it was held at the start.
  Place locate(std::string_view dos_path, std::string_view written = {},
               bool relative = false) const;

  // The current directory in DOS form, without a leading backslash; none
  // when it cannot be told.
  std::optional<std::string> current_directory() const;

 private:
  struct Match {
    std::optional<std::string> name;
    std::uint16_t error = dos_error::none;
    bool directory = false;  // the name was found to be a directory on the way
  };
  // A part to match: in DOS form, the way the host names it, and in full when
  // the name rules shortened it (else empty).
  struct Part {
    std::string dos;
    std::string full;
    bool last = false;
  };
  // What a listing of a directory holds for a part.
  struct Listing {
    std::optional<std::string> full;   // named as the part in full
    std::optional<std::string> exact;  // named as the part
    std::optional<std::string> only;   // the one of the same short form
    std::size_t alike = 0;             // how many have the same short form
    bool listed = true;                // false: the directory may not be listed
    std::uint16_t error = dos_error::none;
  };
  static Part part_to_match(std::string_view dos, std::string_view written, bool last);
  std::size_t parts_from_current(const std::vector<std::string_view>& parts) const;
  Match match_part(const HostPath& directory, const Part& part, const std::string* working) const;
  Listing list(const HostPath& directory, const Part& part) const;
  Match look_up_unlisted(const HostPath& directory, std::string_view part) const;

  // The current directory as DOS sees it, worked out when a name first needs it.
  struct CurrentForm {
    HostPath path;
    bool on_disk = false;   // it lies below the root
    std::size_t start = 0;  // the first of its names that DOS sees: after the root's own
    // A current directory too deep for DOS, or outside the root: the names
    // from `start` on to `start` + `hidden_parts` appear as the one part
    // `hidden_alias`. No alias: none of them is hidden.
    std::size_t hidden_parts = 0;
    std::string hidden_alias;
  };
  const CurrentForm& current() const;

  HostFiles* files_;
  char letter_;
  HostPath root_;
  std::optional<HostPath> current_;
  Root root_kind_;
  mutable std::optional<CurrentForm> current_form_;
};

}  // namespace vornel::platform::dos
