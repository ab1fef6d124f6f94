#include "platform/posix/links.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/posix/held_descriptor.hpp"
#include "platform/posix/path_parts.hpp"

namespace vornel::platform::posix {

namespace {

// The rule, judged on the link and its directory as they were found.
bool may_follow(const SystemCalls& calls, const struct stat& link, const struct stat& dir,
                bool creating) {
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared) return true;
  if (creating) return false;
  return link.st_uid == calls.geteuid() || link.st_uid == dir.st_uid;
}

int refused() {
  errno = EACCES;
  return -1;
}

#ifdef O_PATH
// One look: the directory and the last part are held as the objects they
// are now, and everything is judged and opened through them.
int open_through_descriptors(const SystemCalls& calls, int from, const std::string& path, int flags,
                             bool creating, mode_t mode) {
  const HeldDescriptor dir(
      calls, calls.openat(from, parent_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.get() < 0) return -1;
  const HeldDescriptor link(
      calls, calls.openat(dir.get(), last_part(path).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
  if (link.get() < 0) return -1;
  struct stat found {};
  if (calls.fstat(link.get(), &found) != 0) return -1;
  if (!S_ISLNK(found.st_mode)) {
    // No longer a link: the object found is opened, not the name again.
    const std::string self = "/proc/self/fd/" + std::to_string(link.get());
    return calls.open(self.c_str(), flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW), mode);
  }
  struct stat directory {};
  if (calls.fstat(dir.get(), &directory) != 0) return -1;
  if (!may_follow(calls, found, directory, creating)) return refused();
  char target[PATH_MAX];
  const ssize_t n = calls.readlinkat(link.get(), "", target, sizeof target - 1);
  if (n < 0) return -1;
  target[n] = '\0';
  return calls.openat(dir.get(), target, flags & ~O_NOFOLLOW, mode);
}
#endif

// Two looks, where the host holds no descriptors of paths.
int open_by_name_again(const SystemCalls& calls, int from, const std::string& path, int flags,
                       bool creating, mode_t mode) {
  struct stat link {};
  if (calls.fstatat(from, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    struct stat dir {};
    if (calls.fstatat(from, parent_of(path).c_str(), &dir, 0) != 0) return -1;
    if (!may_follow(calls, link, dir, creating)) return refused();
  }
  return calls.openat(from, path.c_str(), flags & ~O_NOFOLLOW, mode);
}

}  // namespace

int open_by_link_rule(const SystemCalls& calls, int from, const std::string& path, int flags,
                      bool creating, mode_t mode) {
  const int fd = calls.openat(from, path.c_str(), flags | O_NOFOLLOW, mode);
  if (fd >= 0 || errno != ELOOP) return fd;
#ifdef O_PATH
  if (calls.path_descriptors) {
    return open_through_descriptors(calls, from, path, flags, creating, mode);
  }
#endif
  return open_by_name_again(calls, from, path, flags, creating, mode);
}

}  // namespace vornel::platform::posix
