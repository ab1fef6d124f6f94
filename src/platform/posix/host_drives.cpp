#include "platform/posix/host_drives.hpp"

#include <stdlib.h>

#include <memory>
#include <utility>

#include "base/text.hpp"

namespace vornel::platform::posix {

using base::upper;

namespace {

// The host directory of a mapping: a relative one below the start
// directory, with its symbolic links resolved where it exists, so that it is
// compared with the start directory as the host names that one; none when
// it is relative and the start directory cannot be told.
std::optional<std::string> mapped_directory(const std::string& directory,
                                            const std::optional<std::string>& start_directory) {
  std::string path = directory;
  if (!path.starts_with('/')) {
    if (!start_directory) return std::nullopt;
    path = *start_directory + '/' + path;
  }
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr),
                                                          &::free);
  if (resolved) return std::string(resolved.get());
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

// Whether the host directory `root` holds `directory` (or is it); both are
// absolute host paths.
bool holds(const std::string& root, const std::optional<std::string>& directory) {
  return directory && (root == "/" || *directory == root || directory->starts_with(root + '/'));
}

constexpr std::size_t index_of(char letter) {
  return static_cast<std::size_t>(letter - 'A');
}

// A drive letter that the environment maps, and its host directory where it
// can be placed.
struct MappedDrive {
  bool mapped = false;
  std::optional<std::string> root;
};

}  // namespace

HostDrives::HostDrives(const SystemCalls& calls, const std::vector<Mapping>& mappings,
                       const std::optional<std::string>& start_directory) {
  std::array<MappedDrive, 26> mapped;
  for (const Mapping& mapping : mappings) {
    if (mapping.letter < 'A' || mapping.letter > 'Z') continue;
    mapped[index_of(mapping.letter)] = {true, mapped_directory(mapping.directory, start_directory)};
  }
  // Of the mapped drives that hold the start directory, the one whose
  // directory lies deepest (the longest path) is current.
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    const std::optional<std::string>& root = mapped[i].root;
    if (root && holds(*root, start_directory) && root->size() > deepest) {
      current_ = static_cast<std::uint8_t>(i);
      deepest = root->size();
    }
  }
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    const char letter = static_cast<char>('A' + i);
    const std::optional<std::string>& root = mapped[i].root;
    if (!mapped[i].mapped) {
      if (letter == 'C') drives_[i] = Drive{HostDisk::of_process(calls, "/", start_directory)};
    } else if (!root) {
      drives_[i] = Drive{};
    } else if (i == current_ || holds(*root, start_directory)) {
      // The start directory is the current directory of the drives that
      // hold it, and of the current drive in any case.
      drives_[i] = Drive{
          HostDisk::of_process(calls, *root, start_directory, letter, HostDisk::Root::mapped)};
    } else {
      drives_[i] = Drive{HostDisk(calls, *root, *root, letter, HostDisk::Root::mapped)};
    }
  }
}

HostDrives::HostDrives(HostDisk c) {
  drives_[index_of('C')] = Drive{std::move(c)};
}

const HostDrives::Drive* HostDrives::drive(char letter) const {
  if (letter < 'A' || letter > 'Z' || !drives_[index_of(letter)]) return nullptr;
  return &*drives_[index_of(letter)];
}

std::optional<std::string> HostDrives::current_directory(char letter) const {
  const Drive* found = drive(letter);
  if (!found || !found->disk) return std::nullopt;
  return found->disk->current_directory();
}

HostDisk::Place HostDrives::locate(DosPath path) const {
  const Drive* found =
      path.path.size() >= 2 && path.path[1] == ':' ? drive(upper(path.path[0])) : nullptr;
  HostDisk::Place place;
  if (!found) {
    place.error = dos_error::path_not_found;
  } else if (!found->disk) {
    place.not_ready = true;
  } else {
    place = found->disk->locate(path.path, path.written);
  }
  return place;
}

}  // namespace vornel::platform::posix
