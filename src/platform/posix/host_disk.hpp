#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/names.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// One drive of DOS on the host file system. Its root (C:\ for drive C:) is
// the host directory `root`: the host root "/" for an unmapped C:, the
// directory that the environment maps to the drive, a temporary directory
// in tests. Its current directory is the host working directory.
//
// Short forms. The short form of a host name is the name put through the DOS
// part rules (upper case, eight characters, a dot before a ninth, three of
// extension), less what DOS does not keep of a name: blanks at the end of
// the base name or of the extension, and a dot with no extension after it.
// A name that has none (a leading dot, a second dot, a character DOS
// forbids, nothing left) gets a stable alias instead: up to four of its
// usable characters, "~" and three hexadecimal digits of a hash of the whole
// name.
//
// Parts. A part of a DOS path is taken as DOS takes it, without the blanks at
// the end of its base name or extension and without a dot that ends it:
// NODES. is NODES, PAGE.00 followed by a blank is PAGE.00, when looking up
// and when creating alike.
//
// Matching. A part that the name rules shortened is first looked for in full,
// as it was written: a host entry of that name (ignoring case) is the one.
// Otherwise a directory on the way matches a host entry whose short form
// equals the DOS part: the one on the way to the working directory first,
// then one whose name equals the part ignoring case (the name in upper case
// before others, which sort after it), then the only one whose short form it
// is. When two or more share that short form and none is named so, the part
// is ambiguous and matches none: no entry is chosen by a guess. The last
// part, the file itself, matches only a host entry whose own name equals it
// (or the part in full) ignoring case, or whose alias it is: a host file
// with a longer name is not reached through its shortened form. A
// directory that may be searched but not listed is looked into by the part
// as written, in upper case and in lower case.
//
// The working directory. DOS reports a current directory of at most 64
// characters. When the short forms of the working directory's parts are
// longer than that, its upper parts are reported as one part of their own,
// "~" and seven hexadecimal digits of a hash of their host path, followed by
// as many of its last parts as fit; that first part stands for the host
// directory above them, so relative names and ".." resolve against the
// working directory itself. A working directory outside the root is shown
// the same way, its first part standing for the host root "/" (or, when
// that is too long, for the host directory above the parts shown): relative
// names still mean the directories beside and above it, and only a ".."
// above the host root leads to the drive's root. When it is the process's
// own working directory, host paths are given relative to it wherever that
// is the shorter way, so that a working directory deeper than the host's
// longest path is reached too.

class HostDisk {
 public:
  static constexpr std::size_t kMaxCurrentDirectory = 64;

  // What the root is: the host's own directory, always there, or the
  // directory mapped to the drive, which may be missing or closed: a path
  // through it is then refused as not ready.
  enum class Root { host, mapped };

  // `root` and `working_directory` are absolute host paths; the working
  // directory is none when the host cannot tell it, and otherwise a host
  // directory other than the process's own, reached by its host path. The
  // disk is the drive `letter` (in upper case) and looks at the host through
  // `calls`, which must outlive it.
  HostDisk(const SystemCalls& calls, std::string root, std::optional<std::string> working_directory,
           char letter = 'C', Root kind = Root::host);
  // The disk whose working directory is the process's own.
  static HostDisk of_process(const SystemCalls& calls, std::string root,
                             std::optional<std::string> working_directory, char letter = 'C',
                             Root kind = Root::host);

  // Where a DOS path lies on the host: the host path of its last part, or a
  // DOS error (3 when the path is of another drive or a directory of the
  // path is missing or ambiguous, 2 when only the last part is, 4 when a
  // directory could not be listed for lack of handles). The host path is
  // absolute, or relative to the process's working directory.
  struct Place {
    std::string host_path;
    bool exists = false;  // the last part names an existing entry
    std::uint16_t error = dos_error::none;
    // The last part names a device of DOS, whatever the directory; then
    // there is no host path.
    std::optional<DosDevice> device;
    // The path goes through the root, and the root is a mapped directory
    // that is missing or cannot be entered; then nothing else is told.
    bool not_ready = false;
  };
  // `written` is the same path with its parts as the name was written (see
  // DosPath); empty when they are as in `dos_path`.
  Place locate(std::string_view dos_path, std::string_view written = {}) const;

  // The current directory of the drive in DOS form, without a leading
  // backslash; none when the working directory cannot be told.
  std::optional<std::string> current_directory() const;

  // The short form (or alias) under which a host name appears to DOS.
  static std::string dos_name(std::string_view host_name);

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
  Match match_part(const std::string& host_dir, const Part& part, const std::string* working) const;
  Listing list(const std::string& host_dir, const Part& part) const;
  Match look_up_unlisted(const std::string& host_dir, std::string_view part) const;
  std::string host_path(const std::vector<std::string>& parts) const;
  bool root_entered() const;

  // The working directory as DOS sees it, worked out when a name first needs it.
  struct WorkingForm {
    // Host names from the host root "/" to the working directory.
    std::vector<std::string> parts;
    bool on_disk;       // the working directory lies below the root
    std::size_t start;  // the first of `parts` that DOS sees: after the root's own
    // A working directory too deep for DOS, or outside the root: the parts
    // from `start` on to `start` + `hidden_parts` appear as the one part
    // `hidden_alias`. No alias: none of them is hidden.
    std::size_t hidden_parts;
    std::string hidden_alias;
  };
  const WorkingForm& working() const;

  const SystemCalls* calls_;
  std::vector<std::string> root_;  // host names from "/" to the root
  char letter_;
  Root root_kind_;
  std::optional<std::string> working_directory_;
  bool process_working_directory_ = false;
  mutable std::optional<WorkingForm> working_;
};

}  // namespace vornel::platform::posix
