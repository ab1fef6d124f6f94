#pragma once

#include <cstdint>
#include <optional>

namespace vornel::platform::windows {

// A Win32 HANDLE, kept out of the headers that do not need windows.h.
using NativeHandle = void*;

// The files of an installation are shared: node software polls its page
// file, and other consoles may page the same node at the same moment. A file
// is held with a byte-range lock over its whole range, which Windows
// enforces: no other handle reads or writes it while the lock stands.

// Which file a handle reaches: the volume and the file's index on it.
struct FileIdentity {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(NativeHandle handle);

// Takes an exclusive lock of the whole file for as long as the handle stays
// open. False when another handle holds a lock on it. A file system that
// keeps no locks is taken as unlocked.
bool take_write_lock(NativeHandle handle);

// Whether another handle holds a lock that forbids reading.
bool held_against_reading(NativeHandle handle);

}  // namespace vornel::platform::windows
