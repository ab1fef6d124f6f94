#include "platform/posix/file_locks.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errors.hpp"

namespace vornel::platform::posix {

namespace {

struct flock whole_file(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// A refusal that says another holds the lock.
bool is_conflict(int error) {
  return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

// How a lock call failed: another holds the lock; the file system keeps no
// locks of that kind; or a failure of its own (EIO, ESTALE, ...), when
// nothing may be written.
dos::HostError lock_failure(int error) {
  if (is_conflict(error)) return dos::HostError::lock_held;
  if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
    return dos::HostError::no_locks;
  }
  return host_error(error);
}

// A lock call, made once more when a signal cut it short.
template <class Call>
dos::HostError try_lock(Call call) {
  for (int tries = 0; tries < 2; ++tries) {
    if (call() == 0) return dos::HostError::none;
    if (errno != EINTR) break;
  }
  return lock_failure(errno);
}

bool taken(dos::HostError result) {
  return result == dos::HostError::none || result == dos::HostError::no_locks;
}

}  // namespace

dos::HostError take_write_locks(const SystemCalls& calls, int fd) {
  const dos::HostError whole = try_lock([&] { return calls.flock(fd, LOCK_EX | LOCK_NB); });
  if (!taken(whole)) return whole;
  struct flock lock = whole_file(F_WRLCK);
  const dos::HostError record =
      try_lock([&] { return calls.fcntl_lock(fd, calls.set_lock, &lock); });
  if (!taken(record)) {
    if (whole == dos::HostError::none) calls.flock(fd, LOCK_UN);
    return record;
  }
  return whole == dos::HostError::no_locks && record == dos::HostError::no_locks
             ? dos::HostError::no_locks
             : dos::HostError::none;
}

bool held_against_reading(const SystemCalls& calls, int fd) {
  struct flock probe = whole_file(F_RDLCK);
  if (calls.fcntl_lock(fd, calls.get_lock, &probe) == 0 && probe.l_type != F_UNLCK) return true;
  if (calls.flock(fd, LOCK_SH | LOCK_NB) != 0) return is_conflict(errno);
  calls.flock(fd, LOCK_UN);
  return false;
}

}  // namespace vornel::platform::posix
