#include "platform/dos/drives.hpp"

#include <string_view>
#include <utility>

#include "base/text.hpp"

namespace vornel::platform::dos {

using base::upper;

namespace {

constexpr std::size_t index_of(char letter) {
  return static_cast<std::size_t>(letter - 'A');
}

// The value of NAME in the environment; empty when it is not set.
std::string_view value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return {};
}

// A drive letter that the environment maps, and its host directory where it
// can be placed.
struct Mapped {
  bool mapped = false;
  std::optional<HostPath> root;
};

std::array<Mapped, 26> mapped_drives(HostFiles& files,
                                     const std::vector<std::string>& environment) {
  std::array<Mapped, 26> mapped;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string_view value = value_of(environment, std::string("VORNEL_DRIVE_") + letter);
    if (!value.empty()) mapped[index_of(letter)] = {true, files.directory_of(value)};
  }
  return mapped;
}

}  // namespace

Drives::Drives(HostFiles& files, const std::vector<std::string>& environment) {
  const std::array<Mapped, 26> mapped = mapped_drives(files, environment);
  const std::optional<HostPath> start = files.working_directory();
  const std::vector<HostDrive> own = files.drives();
  // Of the drives that hold the start directory, the one whose directory
  // lies deepest is current: a mapped one before the host's own.
  std::optional<std::size_t> deepest;
  const auto consider = [&](std::size_t i, const HostPath& root) {
    if (start && files.holds(root, *start) && (!deepest || root.names.size() > *deepest)) {
      current_ = static_cast<std::uint8_t>(i);
      deepest = root.names.size();
    }
  };
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    if (mapped[i].root) consider(i, *mapped[i].root);
  }
  if (!deepest) {
    for (const HostDrive& drive : own) consider(index_of(drive.letter), drive.root);
  }
  for (const HostDrive& drive : own) {
    const std::size_t i = index_of(drive.letter);
    if (mapped[i].mapped) continue;
    const Drive::Root kind =
        drive.always_there ? Drive::Root::always_there : Drive::Root::may_be_missing;
    letters_[i] =
        Letter{Drive(files, drive.letter, drive.root, drive.current ? drive.current : start, kind)};
  }
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    if (!mapped[i].mapped) continue;
    const char name = static_cast<char>('A' + i);
    const std::optional<HostPath>& root = mapped[i].root;
    if (!root) {
      letters_[i] = Letter{};
    } else if (i == current_ || (start && files.holds(*root, *start))) {
      // The start directory is the current directory of the drives that
      // hold it, and of the current drive in any case.
      letters_[i] = Letter{Drive(files, name, *root, start, Drive::Root::may_be_missing)};
    } else {
      letters_[i] = Letter{Drive(files, name, *root, *root, Drive::Root::may_be_missing)};
    }
  }
}

Drives::Drives(Drive c) {
  letters_[index_of('C')] = Letter{std::move(c)};
}

const Drives::Letter* Drives::letter(char letter) const {
  if (letter < 'A' || letter > 'Z' || !letters_[index_of(letter)]) return nullptr;
  return &*letters_[index_of(letter)];
}

std::optional<std::string> Drives::current_directory(char name) const {
  const Letter* found = letter(name);
  if (!found || !found->disk) return std::nullopt;
  return found->disk->current_directory();
}

Drive::Place Drives::locate(DosPath path) const {
  const Letter* found =
      path.path.size() >= 2 && path.path[1] == ':' ? letter(upper(path.path[0])) : nullptr;
  Drive::Place place;
  if (!found) {
    place.error = dos_error::path_not_found;
  } else if (!found->disk) {
    place.not_ready = true;
  } else {
    place = found->disk->locate(path.path, path.written, path.relative);
  }
  return place;
}

}  // namespace vornel::platform::dos
