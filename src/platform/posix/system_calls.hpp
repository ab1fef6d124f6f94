#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>

namespace vornel::platform::posix {

// The system calls through which the host's DOS and disk reach files, one
// entry each, the real call by default. The host owns one table and hands
// it to its DOS and disk, which make every such call through it; a test
// builds a table of its own and replaces an entry to have the host meet a
// fault (a full disk, an interrupted read, no descriptors left) at exactly
// that call. Each entry sets errno as the call does.
//
// The calls that only Linux has are entries that are empty elsewhere, and
// the code that uses them has a POSIX way for when they are: a test empties
// one to take that way on Linux too.
struct SystemCalls {
  std::function<int(const char* path, int flags, mode_t mode)> open =
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  std::function<int(int dir, const char* path, int flags, mode_t mode)> openat =
      [](int dir, const char* path, int flags, mode_t mode) {
        return ::openat(dir, path, flags, mode);
      };
  std::function<ssize_t(int dir, const char* path, char* into, size_t size)> readlinkat =
      ::readlinkat;
  std::function<int(int fd)> close = ::close;
  std::function<ssize_t(int fd, void* into, size_t count)> read = ::read;
  std::function<ssize_t(int fd, const void* bytes, size_t count)> write = ::write;
  std::function<ssize_t(int fd, void* into, size_t count, off_t at)> pread = ::pread;
  std::function<ssize_t(int fd, const void* bytes, size_t count, off_t at)> pwrite = ::pwrite;
  std::function<off_t(int fd, off_t offset, int whence)> lseek = ::lseek;
  std::function<int(int fd, off_t length)> ftruncate = ::ftruncate;
  std::function<int(int fd, struct stat* st)> fstat = [](int fd, struct stat* st) {
    return ::fstat(fd, st);
  };
  std::function<int(int dir, const char* path, struct stat* st, int flags)> fstatat =
      [](int dir, const char* path, struct stat* st, int flags) {
        return ::fstatat(dir, path, st, flags);
      };
#ifdef AT_STATX_FORCE_SYNC
  std::function<int(int dir, const char* path, int flags, unsigned mask, struct statx* into)>
      statx = ::statx;
#endif
  std::function<int(int from_dir, const char* from, int to_dir, const char* to)> renameat =
      ::renameat;
  std::function<int(int dir, const char* path, int flags)> unlinkat = ::unlinkat;
  std::function<int(int fd, mode_t mode)> fchmod = ::fchmod;
  std::function<int(int fd, uid_t owner, gid_t group)> fchown = ::fchown;
  // Opens the directory `path` (from `dir`, as openat finds it) for listing.
  std::function<DIR*(int dir, const char* path)> opendirat = [](int dir, const char* path) {
    const int fd = ::openat(dir, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return static_cast<DIR*>(nullptr);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
      const int error = errno;
      ::close(fd);
      errno = error;
    }
    return listing;
  };
  std::function<dirent*(DIR* dir)> readdir = ::readdir;
  std::function<int(DIR* dir)> closedir = ::closedir;
  std::function<int(int fd, int operation)> flock = ::flock;
  // fcntl with a lock (F_SETLK, F_GETLK and their open-file-description
  // forms) and fcntl with a number (F_GETFL, F_SETFL).
  std::function<int(int fd, int command, struct flock* lock)> fcntl_lock =
      [](int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); };
  std::function<int(int fd, int command, int value)> fcntl = [](int fd, int command, int value) {
    return ::fcntl(fd, command, value);
  };
  std::function<int(pollfd* fds, nfds_t count, int timeout)> poll = ::poll;
  // Copies what a pipe holds into another pipe without taking it (tee(2)):
  // only Linux has it.
  std::function<ssize_t(int from, int to, size_t count, unsigned flags)> tee =
#ifdef __linux__
      [](int from, int to, size_t count, unsigned flags) { return ::tee(from, to, count, flags); };
#else
      nullptr;
#endif
  // Whether a path may be held by a descriptor of its own (O_PATH, which
  // only Linux has), so that a link is looked at once.
#ifdef __linux__
  bool path_descriptors = true;
#else
  bool path_descriptors = false;
#endif
  // The commands of whole-file record locks: the open file description's
  // own where the host has them (Linux), so that a second open by this same
  // process is seen; the process's otherwise.
#ifdef __linux__
  int set_lock = F_OFD_SETLK;
  int get_lock = F_OFD_GETLK;
#else
  int set_lock = F_SETLK;
  int get_lock = F_GETLK;
#endif
  std::function<int(int fd)> isatty = ::isatty;
  std::function<uid_t()> geteuid = ::geteuid;
};

}  // namespace vornel::platform::posix
