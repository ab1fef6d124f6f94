#include "platform/posix/anchors.hpp"

#include <fcntl.h>
#include <limits.h>

#include <algorithm>

#include "platform/posix/path_parts.hpp"

namespace vornel::platform::posix {

namespace {

std::string joined(const std::vector<std::string>& names, std::size_t from, bool absolute) {
  std::string path = absolute ? "/" : "";
  for (std::size_t i = from; i < names.size(); ++i) {
    if (i > from) path += '/';
    path += names[i];
  }
  return path.empty() ? "." : path;
}

}  // namespace

Anchors::~Anchors() {
  for (const auto& [names, fd] : held_) calls_.close(fd);
}

// The root of the tree cannot be moved: the paths from it go by their
// names, as an emulator that puts a tree of its own under "/" finds them.
void Anchors::hold(const dos::HostPath& directory) {
  if (directory.names.empty() || held_.contains(directory.names)) return;
  const Found found = find(directory);
  if (!found.ok()) return;
  const int fd = calls_.openat(found.directory(), found.path().c_str(), kDirectoryFlags, 0);
  if (fd >= 0) held_.emplace(directory.names, fd);
}

Anchors::Found Anchors::find(const dos::HostPath& path) const {
  const std::vector<std::string>& names = path.names;
  const std::size_t anchor = std::min(path.anchor, names.size());
  const auto held =
      held_.find({names.begin(), names.begin() + static_cast<std::ptrdiff_t>(anchor)});
  const bool anchored = held != held_.end();
  std::size_t from = anchored ? anchor : 0;
  Found found(calls_, anchored ? held->second : AT_FDCWD, joined(names, from, !anchored));
  // Deeper than the host takes in one call: the way is walked a directory at
  // a time, until what is left fits.
  while (found.path_.size() >= PATH_MAX && from + 1 < names.size()) {
    const std::string first = from == 0 && !anchored ? "/" + names[from] : names[from];
    const int next = calls_.openat(found.directory_, first.c_str(), kDirectoryFlags, 0);
    found.held_.reset(next);
    found.directory_ = next;
    if (next < 0) return found;
    ++from;
    found.path_ = joined(names, from, false);
  }
  return found;
}

}  // namespace vornel::platform::posix
