#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dos/host_files.hpp"
#include "platform/posix/held_descriptor.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The directories that paths are found from, held by descriptors since the
// start: a path anchored at one (see dos::HostPath) is found from it
// however its tree has been moved or renamed meanwhile. A path whose anchor
// is not held is found from the root by its names.
class Anchors {
 public:
  explicit Anchors(const SystemCalls& calls) : calls_(calls) {}
  ~Anchors();
  Anchors(const Anchors&) = delete;
  Anchors& operator=(const Anchors&) = delete;

  void hold(const dos::HostPath& directory);

  // A path as the *at calls take it: a directory descriptor and the path
  // from it, never longer than the host takes in one call. Where the path
  // from the anchor would be longer, the directories on the way are opened
  // one by one, and the last of them is held here until it goes.
  class Found {
   public:
    Found(const SystemCalls& calls, int directory, std::string path)
        : held_(calls, -1), directory_(directory), path_(std::move(path)) {}
    int directory() const { return directory_; }
    const std::string& path() const { return path_; }
    // -1 with errno when a directory on the way could not be opened.
    bool ok() const { return directory_ != -1; }

   private:
    friend class Anchors;
    HeldDescriptor held_;
    int directory_;
    std::string path_;
  };
  Found find(const dos::HostPath& path) const;

 private:
  const SystemCalls& calls_;
  std::map<std::vector<std::string>, int> held_;
};

}  // namespace vornel::platform::posix
