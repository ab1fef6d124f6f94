#pragma once

#include <cstdint>
#include <map>
#include <optional>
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
  bool holds_lock = false;
  std::uint64_t position = 0;
  // A pipe opened for writing: the bytes of the line being written.
  std::optional<std::vector<std::uint8_t>> line;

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
