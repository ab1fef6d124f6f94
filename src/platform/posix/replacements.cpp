#include "platform/posix/replacements.hpp"

#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/dos/names.hpp"
#include "platform/posix/held_descriptor.hpp"
#include "platform/posix/path_parts.hpp"

namespace vornel::platform::posix {

namespace {

// How many links on the way to a file the kernel follows at most.
constexpr int kMostLinks = 40;
// How many own names are tried before the directory is taken as full of
// them.
constexpr int kMostTries = 100;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int failed(int error) {
  errno = error;
  return -1;
}

bool refused(int error) {
  errno = error;
  return false;
}

// The directory that holds the name of the file at the end of `path`'s
// links, and that name; with `original`, the file found there must be it
// where a link led there.
bool find_place(const SystemCalls& calls, int from, const std::string& path,
                const std::optional<struct stat>& original, bool over_gone,
                HeldDescriptor& directory, std::string& name) {
  directory.reset(calls.openat(from, parent_of(path).c_str(), kDirectoryFlags, 0));
  if (directory.get() < 0) return false;
  name = last_part(path);
  bool through_link = false;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat found {};
    if (calls.fstatat(directory.get(), name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
      // Missing, or gone since the open (a node took its page): the name
      // is made anew, but never at the end of a link.
      return errno == ENOENT && !through_link;
    }
    if (!S_ISLNK(found.st_mode)) {
      if (!original) return over_gone && S_ISREG(found.st_mode) ? true : refused(EEXIST);
      if (through_link && !same_file(found, *original)) return refused(EACCES);
      return true;
    }
    if (!original) return refused(EEXIST);
    char target[PATH_MAX];
    const ssize_t n = calls.readlinkat(directory.get(), name.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    const std::string text(target);
    directory.reset(calls.openat(directory.get(), parent_of(text).c_str(), kDirectoryFlags, 0));
    if (directory.get() < 0) return false;
    name = last_part(text);
    through_link = true;
  }
  return refused(ELOOP);
}

// An own name that no other run picks at the same moment.
std::string own_name_for(const std::string& name, int attempt) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return dos::replacement_name(name, static_cast<std::uint64_t>(::getpid()),
                               static_cast<std::uint64_t>(now.tv_nsec), attempt);
}

// The original's owner where this run may give it (root may), else its group
// where this run belongs to it; then its mode, which a change of owner would
// have cleared of its set-id bits. `made` is told what was taken.
void take_after(const SystemCalls& calls, int fd, const struct stat& original, struct stat& made) {
  if (made.st_uid != original.st_uid || made.st_gid != original.st_gid) {
    if (calls.fchown(fd, original.st_uid, original.st_gid) == 0) {
      made.st_uid = original.st_uid;
      made.st_gid = original.st_gid;
    } else if (calls.fchown(fd, static_cast<uid_t>(-1), original.st_gid) == 0) {
      made.st_gid = original.st_gid;
    }
  }
  if (calls.fchmod(fd, original.st_mode & 07777) == 0) {
    made.st_mode = (made.st_mode & ~07777) | (original.st_mode & 07777);
  }
}

// Whether the place's own name still names the replacement.
bool still_own(const SystemCalls& calls, const ReplacementPlace& place, FileIdentity made) {
  struct stat named {};
  return calls.fstatat(place.directory, place.own_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named.st_dev == made.device && named.st_ino == made.number;
}

void give_back(const SystemCalls& calls, ReplacementPlace& place) {
  const HeldDescriptor directory(calls, place.directory);
  place.directory = -1;
}

}  // namespace

int make_replacement(const SystemCalls& calls, int from, const std::string& path,
                     const std::optional<struct stat>& original, bool read_only, bool over_gone,
                     ReplacementPlace& place, struct stat& made) {
  HeldDescriptor directory(calls, -1);
  std::string name;
  if (!find_place(calls, from, path, original, over_gone, directory, name)) return -1;
  const mode_t mode = original ? 0600 : (read_only ? 0444 : 0666);
  for (int attempt = 0; attempt < kMostTries; ++attempt) {
    std::string own = own_name_for(name, attempt);
    const int fd =
        calls.openat(directory.get(), own.c_str(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (calls.fstat(fd, &made) != 0) {
      const HeldDescriptor given_back(calls, fd);
      calls.unlinkat(directory.get(), own.c_str(), 0);
      return -1;
    }
    if (original) take_after(calls, fd, *original, made);
    place = {directory.release(), std::move(own), std::move(name)};
    return fd;
  }
  return failed(EEXIST);
}

int publish_replacement(const SystemCalls& calls, ReplacementPlace& place, FileIdentity made) {
  if (!still_own(calls, place, made)) return failed(EACCES);
  if (calls.renameat(place.directory, place.own_name.c_str(), place.directory,
                     place.name.c_str()) != 0) {
    return -1;
  }
  give_back(calls, place);
  return 0;
}

void remove_replacement(const SystemCalls& calls, ReplacementPlace& place, FileIdentity made) {
  if (still_own(calls, place, made)) calls.unlinkat(place.directory, place.own_name.c_str(), 0);
  give_back(calls, place);
}

}  // namespace vornel::platform::posix
