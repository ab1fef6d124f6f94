#include "platform/posix/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/anchors.hpp"
#include "platform/posix/errors.hpp"
#include "platform/posix/file_locks.hpp"
#include "platform/posix/links.hpp"
#include "platform/posix/replacements.hpp"

namespace vornel::platform::posix {

using dos::HostError;
using dos::HostKind;
using dos::HostPath;

namespace {

dos::HostPath split_host_path(std::string_view path) {
  HostPath split;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) split.names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

// None when the host cannot tell it (removed, or not reachable from the
// root): it is then no directory of any drive, and never the root instead.
// It may be deeper than the host's longest path, which the buffer grows to.
std::optional<std::string> process_working_directory() {
  std::string buffer(PATH_MAX, '\0');
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  if (buffer.empty() || buffer.front() != '/') return std::nullopt;
  return buffer;
}

HostKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return HostKind::regular;
  if (S_ISDIR(mode)) return HostKind::directory;
  if (S_ISCHR(mode)) return HostKind::character_device;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return HostKind::pipe;
  if (S_ISLNK(mode)) return HostKind::link;
  return HostKind::other;
}

dos::HostStatus status_of(const struct stat& st) {
  return {
      .kind = kind_of(st.st_mode),
      .identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
      .links = static_cast<std::uint64_t>(st.st_nlink),
      .size = static_cast<std::uint64_t>(st.st_size),
      .read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0};
}

std::string absolute_path(const HostPath& path) {
  std::string absolute(path.names.empty() ? 1 : 0, '/');
  for (const std::string& name : path.names) {
    absolute += '/';
    absolute += name;
  }
  return absolute;
}

FileIdentity identity_of(const dos::HostReplacement& replacement) {
  const dos::HostIdentity& made = replacement.opened.status.identity;
  return {static_cast<dev_t>(made.volume), static_cast<ino_t>(made.file)};
}

template <class T>
dos::HostResult<T> failed(int error) {
  return {T{}, host_error(error)};
}

// The host's file services on a POSIX system (see host_files).
class Files final : public dos::HostFiles {
 public:
  explicit Files(const SystemCalls& calls) : calls_(calls), anchors_(calls) {
    if (const std::optional<std::string> working = process_working_directory()) {
      working_ = split_host_path(*working);
    }
  }

  // Without waiting: a FIFO with no writer is opened at once, and one with no
  // reader refuses at once; reads and writes wait as usual afterwards.
  void anchor(const HostPath& directory) override { anchors_.hold(directory); }

  dos::HostResult<dos::HostOpened> open(const HostPath& path, bool write) override {
    const Anchors::Found at = anchors_.find(path);
    if (!at.ok()) return failed<dos::HostOpened>(errno);
    const int fd = open_by_link_rule(
        calls_, at.directory(), at.path(),
        (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, false, 0);
    if (fd < 0) return failed<dos::HostOpened>(errno);
    dos::HostResult<dos::HostOpened> result = opened(fd);
    const HostKind kind = result.value.status.kind;
    if (result.ok() && kind != HostKind::regular && kind != HostKind::directory) {
      // A regular file ignores the flag.
      calls_.fcntl(fd, F_SETFL, calls_.fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
    }
    return result;
  }

  // A missing file is made, never through a link; a name that is taken is
  // opened as it is (through a link where the rule for making files lets it),
  // without waiting, should a FIFO have taken the name.
  dos::HostResult<dos::HostOpened> create(const HostPath& path, bool read_only) override {
    const Anchors::Found at = anchors_.find(path);
    if (!at.ok()) return failed<dos::HostOpened>(errno);
    const mode_t mode = read_only ? 0444 : 0666;
    int fd = calls_.openat(at.directory(), at.path().c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST) {
      fd = open_by_link_rule(calls_, at.directory(), at.path(),
                             O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, true, mode);
    }
    if (fd < 0) return failed<dos::HostOpened>(errno);
    dos::HostResult<dos::HostOpened> result = opened(fd);
    result.value.created = created;
    return result;
  }

  HostError close(dos::HostFile file) override {
    if (calls_.close(static_cast<int>(file)) == 0) return HostError::none;
    return host_error(errno);
  }

  dos::HostResult<dos::HostReplacement> begin_replacement(const HostPath& path,
                                                          std::optional<dos::HostFile> original,
                                                          bool read_only, bool over_gone) override {
    std::optional<struct stat> found;
    if (original) {
      found.emplace();
      if (calls_.fstat(static_cast<int>(*original), &*found) != 0) {
        return failed<dos::HostReplacement>(errno);
      }
    }
    ReplacementPlace place;
    struct stat made {};
    const Anchors::Found at = anchors_.find(path);
    if (!at.ok()) return failed<dos::HostReplacement>(errno);
    const int fd = make_replacement(calls_, at.directory(), at.path(), found, read_only, over_gone,
                                    place, made);
    if (fd < 0) return failed<dos::HostReplacement>(errno);
    const std::uint64_t ticket = next_ticket_++;
    places_.emplace(ticket, std::move(place));
    return {{{fd, status_of(made), true}, ticket}, HostError::none};
  }

  HostError publish(const dos::HostReplacement& replacement) override {
    const auto place = places_.find(replacement.ticket);
    if (place == places_.end()) return HostError::access_denied;
    if (publish_replacement(calls_, place->second, identity_of(replacement)) != 0) {
      return host_error(errno);
    }
    places_.erase(place);
    return HostError::none;
  }

  void abandon(const dos::HostReplacement& replacement) override {
    const auto place = places_.find(replacement.ticket);
    if (place == places_.end()) return;
    remove_replacement(calls_, place->second, identity_of(replacement));
    places_.erase(place);
  }

  bool names(const HostPath& path, dos::HostFile file) override {
    struct stat named {};
    struct stat held {};
    const Anchors::Found at = anchors_.find(path);
    return at.ok() && calls_.fstat(static_cast<int>(file), &held) == 0 && held.st_nlink > 0 &&
           calls_.fstatat(at.directory(), at.path().c_str(), &named, 0) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
  }

  dos::HostResult<std::size_t> read(dos::HostFile file, std::span<std::uint8_t> into,
                                    std::optional<std::uint64_t> at) override {
    const int fd = static_cast<int>(file);
    const ssize_t n = at ? calls_.pread(fd, into.data(), into.size(), static_cast<off_t>(*at))
                         : calls_.read(fd, into.data(), into.size());
    if (n < 0) return failed<std::size_t>(errno);
    return {static_cast<std::size_t>(n), HostError::none};
  }

  dos::HostResult<std::size_t> write(dos::HostFile file, std::span<const std::uint8_t> bytes,
                                     std::optional<std::uint64_t> at) override {
    const int fd = static_cast<int>(file);
    const ssize_t n = at ? calls_.pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(*at))
                         : calls_.write(fd, bytes.data(), bytes.size());
    if (n < 0) return failed<std::size_t>(errno);
    return {static_cast<std::size_t>(n), HostError::none};
  }

  // A descriptor with no place (a pipe, a terminal) or no length (a device)
  // takes the cut as made.
  HostError truncate(dos::HostFile file, std::optional<std::uint64_t> size) override {
    const int fd = static_cast<int>(file);
    const off_t at = size ? static_cast<off_t>(*size) : calls_.lseek(fd, 0, SEEK_CUR);
    if (at < 0 || calls_.ftruncate(fd, at) == 0 || errno == EINVAL) return HostError::none;
    return host_error(errno);
  }

  HostError lock(dos::HostFile file) override {
    return take_write_locks(calls_, static_cast<int>(file));
  }

  bool held_against_reading(dos::HostFile file) override {
    return posix::held_against_reading(calls_, static_cast<int>(file));
  }

  dos::HostResult<dos::HostStatus> status(dos::HostFile file) override {
    struct stat st {};
    if (calls_.fstat(static_cast<int>(file), &st) != 0) return failed<dos::HostStatus>(errno);
    return {status_of(st), HostError::none};
  }

  std::optional<dos::HostEntry> look_up(const HostPath& directory, std::string_view name,
                                        bool follow) override {
    const Anchors::Found at = anchors_.find(directory.child(name));
    struct stat st {};
    if (!at.ok() || calls_.fstatat(at.directory(), at.path().c_str(), &st,
                                   follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
      return std::nullopt;
    }
    return dos::HostEntry{std::string(name), {}, kind_of(st.st_mode)};
  }

  // Linux asks the file system for the entry itself with a forced statx,
  // which looks its name up again where the entry has gone stale; the
  // client's cache then holds the entry as it is now.
  void look_afresh(const HostPath& path) override {
#ifdef AT_STATX_FORCE_SYNC
    const Anchors::Found at = anchors_.find(path);
    struct statx entry {};
    if (at.ok()) {
      calls_.statx(at.directory(), at.path().c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
                   STATX_BASIC_STATS, &entry);
    }
#else
    static_cast<void>(path);
#endif
  }

  bool is_directory(const HostPath& path) override {
    struct stat st {};
    const Anchors::Found at = anchors_.find(path);
    return at.ok() && calls_.fstatat(at.directory(), at.path().c_str(), &st, 0) == 0 &&
           S_ISDIR(st.st_mode);
  }

  HostError list(const HostPath& directory,
                 const std::function<void(const dos::HostEntry&)>& each) override {
    const auto close_dir = [this](DIR* open) { calls_.closedir(open); };
    const Anchors::Found at = anchors_.find(directory);
    if (!at.ok()) return host_error(errno);
    std::unique_ptr<DIR, decltype(close_dir)> dir(
        calls_.opendirat(at.directory(), at.path().c_str()), close_dir);
    if (!dir) return host_error(errno);
    dos::HostEntry entry;
    // No entry comes both at the end and when the listing fails; only errno,
    // cleared before each call, tells them apart.
    for (errno = 0; const dirent* found = calls_.readdir(dir.get()); errno = 0) {
      const std::string_view name = found->d_name;
      if (name == "." || name == "..") continue;
      entry.name.assign(name);
      each(entry);
    }
    return errno == 0 ? HostError::none : HostError::io_error;
  }

  std::size_t whole_pipe_write() override {
    return PIPE_BUF;
  }

  // A relative setting lies below the start directory, with its symbolic links
  // resolved where it exists, so that it is compared with the start directory
  // as the host names that one.
  std::optional<HostPath> directory_of(std::string_view setting) override {
    std::string path(setting);
    if (!path.starts_with('/')) {
      if (!working_) return std::nullopt;
      path = absolute_path(*working_) + '/' + path;
    }
    const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr),
                                                            &::free);
    if (resolved) return split_host_path(resolved.get());
    return split_host_path(path);
  }

  // The host root is C:, always there.
  std::vector<dos::HostDrive> drives() override {
    return {{.letter = 'C', .root = {}, .current = std::nullopt, .always_there = true}};
  }

  bool locks_bind_own_handles() override {
    return false;
  }

  bool same_name(std::string_view a, std::string_view b) override {
    return a == b;
  }

  std::optional<dos::HostPath> working_directory() override {
    return working_;
  }

 private:
  // What an open descriptor is, told with it; a descriptor that cannot tell
  // is given back.
  dos::HostResult<dos::HostOpened> opened(int fd) {
    struct stat st {};
    if (calls_.fstat(fd, &st) != 0) {
      calls_.close(fd);
      return {{}, HostError::access_denied};
    }
    return {{fd, status_of(st)}, HostError::none};
  }

  const SystemCalls& calls_;
  std::map<std::uint64_t, ReplacementPlace> places_;
  std::uint64_t next_ticket_ = 1;
  Anchors anchors_;
  // The working directory at start; none when the host cannot tell it.
  std::optional<dos::HostPath> working_;
};

}  // namespace

std::unique_ptr<dos::HostFiles> host_files(const SystemCalls& calls) {
  return std::make_unique<Files>(calls);
}

}  // namespace vornel::platform::posix
