// Preloaded into the program by the end-to-end tests to widen the moments between its looks at
// one file: each call that tells a file's status, opens a file or reads a link waits a while
// before it is made, when it concerns that file, so that another process has time to change
// what the file's name stands for between two such calls.
//
//   VORNEL_SHIM_FILE      the file's name: a call concerns the file when its path holds the
//                         name or, with an empty path (a call on a descriptor), when the path
//                         the kernel gives for its descriptor does
//   VORNEL_SHIM_DELAY_US  how long each such call waits, in microseconds

// Both names of each call, the one for 64-bit offsets and the other, are defined here: the
// headers must not make the one an alias of the other.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool concerns(int fd, const char* path) {
  const char* name = std::getenv("VORNEL_SHIM_FILE");
  if (name == nullptr || *name == '\0') return false;
  if (path != nullptr && *path != '\0') return std::strstr(path, name) != nullptr;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return std::strstr(target, name) != nullptr;
}

void wait_if_concerned(int fd, const char* path) {
  const int saved = errno;
  const char* delay = std::getenv("VORNEL_SHIM_DELAY_US");
  const long us = delay != nullptr ? std::atol(delay) : 0;
  if (us > 0 && concerns(fd, path)) {
    timespec left{us / 1000000, us % 1000000 * 1000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
  errno = saved;
}

// The call of the given name that the shim stands in front of, made after the wait; Function
// is its type.
template <typename Function, typename... Args>
auto slowed(const char* call, int fd, const char* path, Args... args) {
  wait_if_concerned(fd, path);
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, call))(args...);
}

// The mode that follows the flags of an open only when it may create a file.
mode_t mode_of(int flags, va_list rest) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, unsigned)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = mode_of(flags, rest);
  va_end(rest);
  return slowed<decltype(open)>("open", AT_FDCWD, path, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = mode_of(flags, rest);
  va_end(rest);
  return slowed<decltype(open64)>("open64", AT_FDCWD, path, path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = mode_of(flags, rest);
  va_end(rest);
  return slowed<decltype(openat)>("openat", dir, path, dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = mode_of(flags, rest);
  va_end(rest);
  return slowed<decltype(openat64)>("openat64", dir, path, dir, path, flags, mode);
}

ssize_t readlinkat(int dir, const char* path, char* into, size_t size) noexcept {
  return slowed<decltype(readlinkat)>("readlinkat", dir, path, dir, path, into, size);
}

int stat(const char* path, struct stat* st) noexcept {
  return slowed<decltype(stat)>("stat", AT_FDCWD, path, path, st);
}
int stat64(const char* path, struct stat64* st) noexcept {
  return slowed<decltype(stat64)>("stat64", AT_FDCWD, path, path, st);
}
int lstat(const char* path, struct stat* st) noexcept {
  return slowed<decltype(lstat)>("lstat", AT_FDCWD, path, path, st);
}
int lstat64(const char* path, struct stat64* st) noexcept {
  return slowed<decltype(lstat64)>("lstat64", AT_FDCWD, path, path, st);
}
int fstat(int fd, struct stat* st) noexcept {
  return slowed<decltype(fstat)>("fstat", fd, "", fd, st);
}
int fstat64(int fd, struct stat64* st) noexcept {
  return slowed<decltype(fstat64)>("fstat64", fd, "", fd, st);
}
int fstatat(int dir, const char* path, struct stat* st, int flags) noexcept {
  return slowed<decltype(fstatat)>("fstatat", dir, path, dir, path, st, flags);
}
int fstatat64(int dir, const char* path, struct stat64* st, int flags) noexcept {
  return slowed<decltype(fstatat64)>("fstatat64", dir, path, dir, path, st, flags);
}
int statx(int dir, const char* path, int flags, unsigned mask, struct statx* st) noexcept {
  return slowed<decltype(statx)>("statx", dir, path, dir, path, flags, mask, st);
}

// The calls through which the C library before 2.33 made the ones above.
int __xstat(int version, const char* path, struct stat* st) noexcept {
  return slowed<decltype(__xstat)>("__xstat", AT_FDCWD, path, version, path, st);
}
int __xstat64(int version, const char* path, struct stat64* st) noexcept {
  return slowed<decltype(__xstat64)>("__xstat64", AT_FDCWD, path, version, path, st);
}
int __lxstat(int version, const char* path, struct stat* st) noexcept {
  return slowed<decltype(__lxstat)>("__lxstat", AT_FDCWD, path, version, path, st);
}
int __lxstat64(int version, const char* path, struct stat64* st) noexcept {
  return slowed<decltype(__lxstat64)>("__lxstat64", AT_FDCWD, path, version, path, st);
}
int __fxstat(int version, int fd, struct stat* st) noexcept {
  return slowed<decltype(__fxstat)>("__fxstat", fd, "", version, fd, st);
}
int __fxstat64(int version, int fd, struct stat64* st) noexcept {
  return slowed<decltype(__fxstat64)>("__fxstat64", fd, "", version, fd, st);
}
int __fxstatat(int version, int dir, const char* path, struct stat* st, int flags) noexcept {
  return slowed<decltype(__fxstatat)>("__fxstatat", dir, path, version, dir, path, st, flags);
}
int __fxstatat64(int version, int dir, const char* path, struct stat64* st, int flags) noexcept {
  return slowed<decltype(__fxstatat64)>("__fxstatat64", dir, path, version, dir, path, st, flags);
}

}  // extern "C"
