/*
 * Keeps the open files in a map ordered by handle, so a freed number is given out again and a
 * pointer from a lookup holds until its entry is removed.
 */
#include "platform/dos/handle_table.hpp"

#include <utility>

namespace vornel::platform::dos {

std::optional<Handle> HandleTable::add(OpenFile file) {
  Handle handle = kFirst;
  while (handle < kLimit && files_.contains(handle)) ++handle;
  // With 5 to 254 taken, the search stops at 255, which is not given out; the refused file's host
  // handle stays open, as OpenFile closes nothing itself.
  if (handle == kLimit) return std::nullopt;
  files_.emplace(handle, std::move(file));
  return handle;
}

OpenFile* HandleTable::find(Handle handle) {
  const auto found = files_.find(handle);
  return found == files_.end() ? nullptr : &found->second;
}

const OpenFile* HandleTable::find(Handle handle) const {
  const auto found = files_.find(handle);
  return found == files_.end() ? nullptr : &found->second;
}

OpenFile* HandleTable::holder(const HostIdentity& identity) {
  for (auto& [handle, file] : files_) {
    // An empty identity, as a device has, equals no HostIdentity, so such entries never match.
    if (file.holds_lock && file.identity == identity) return &file;
  }
  return nullptr;
}

OpenFile* HandleTable::other_of(const HostIdentity& identity, Handle except) {
  for (auto& [handle, file] : files_) {
    if (handle != except && file.identity == identity) return &file;
  }
  return nullptr;
}

}  // namespace vornel::platform::dos
