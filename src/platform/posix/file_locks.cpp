#include "platform/posix/file_locks.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vornel::platform::posix {

namespace {

struct flock whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// A refusal that says another holds the lock; any other failure means the
// file system keeps no locks of that kind.
bool is_conflict(int error) {
  return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

dos::HostError take_write_locks(const SystemCalls& calls, int fd) {
  if (calls.flock(fd, LOCK_EX | LOCK_NB) != 0 && is_conflict(errno)) {
    return dos::HostError::lock_held;
  }
  struct flock lock = whole_file(F_WRLCK);
  if (calls.fcntl_lock(fd, calls.set_lock, &lock) != 0 && is_conflict(errno)) {
    calls.flock(fd, LOCK_UN);
    return dos::HostError::lock_held;
  }
  return dos::HostError::none;
}

bool held_against_reading(const SystemCalls& calls, int fd) {
  struct flock probe = whole_file(F_RDLCK);
  if (calls.fcntl_lock(fd, calls.get_lock, &probe) == 0 && probe.l_type != F_UNLCK) return true;
  if (calls.flock(fd, LOCK_SH | LOCK_NB) != 0) return is_conflict(errno);
  calls.flock(fd, LOCK_UN);
  return false;
}

bool may_follow_link(const SystemCalls& calls, const std::string& host_path, bool creating) {
  struct stat link {};
  if (calls.lstat(host_path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
  struct stat dir {};
  if (calls.stat(parent_of(host_path).c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared) return true;
  if (creating) return false;
  return link.st_uid == calls.geteuid() || link.st_uid == dir.st_uid;
}

}  // namespace vornel::platform::posix
