#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/host_files.hpp"

namespace vornel::platform::dos {

// A handle that DOS gave out for a file or a device opened by name.
struct OpenFile {
  // The host's file; none for a device that DOS serves itself (NUL, CON).
  std::optional<HostFile> host;
  bool reads = false;
  bool writes = false;
  std::uint16_t information = 0;  // the device information, as seen at the open
  bool console = false;           // CON
  // A disk file: which one, whether this handle holds its lock, and where
  // its next read or write goes.
  std::optional<HostIdentity> identity;
  std::uint64_t links = 1;  // the names it had at the open
  bool holds_lock = false;
  std::uint64_t position = 0;
  // A pipe opened for writing: the bytes of the line being written.
  std::optional<std::vector<std::uint8_t>> line;

  // A disk file's host path, as it was opened.
  std::optional<HostPath> path;
  // A disk file cut at its start, or made by a create, is written as a
  // replacement that takes the file's name at the close: `host` is then the
  // new file, and `original` the file it replaces, held open with its lock
  // until then.
  std::optional<HostReplacement> replacement;
  std::optional<HostFile> original;
  // The replacement is a missing file's, and this is the create's handle;
  // the full DOS path the create was given.
  bool created = false;
  std::string dos_path;
  // A write to the replacement failed or fell short, or none could be made
  // for want of room: nothing is published, and the old file stays whole.
  bool unpublishable = false;
  // Bytes went into the file itself (a cut too): at the close its name must
  // still name it.
  bool written_in_place = false;

  bool is_device() const { return (information & device_bits::character_device) != 0; }
};

// The handles of a DOS process: 0 to 4 are the standard ones, a file opened
// gets the lowest free number from 5 up, to the 255 a DOS process can have.
class HandleTable {
 public:
  static constexpr Handle kFirst = 5;
  static constexpr Handle kLimit = 255;

  // The handle the file gets; none when every number is taken.
  std::optional<Handle> add(OpenFile file);
  OpenFile* find(Handle handle);
  const OpenFile* find(Handle handle) const;
  void remove(Handle handle) { files_.erase(handle); }

  // A handle of this run that holds the lock of the file, if one does.
  OpenFile* holder(const HostIdentity& identity);
  // Another handle of this run to the file `identity`, but `except`.
  OpenFile* other_of(const HostIdentity& identity, Handle except);

  // Each file still open, for the end of the run.
  const std::map<Handle, OpenFile>& files() const { return files_; }

 private:
  std::map<Handle, OpenFile> files_;
};

}  // namespace vornel::platform::dos
