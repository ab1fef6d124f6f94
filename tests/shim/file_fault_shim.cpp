// Preloaded into the program by the end-to-end tests to give one file of the host the faults
// of a failing disk, and to tell whether the program left that file open.
//
//   VORNEL_SHIM_FILE       the file's name: a descriptor is the file's when the path it was
//                          opened by ends with a separator and this name, or with a
//                          separator, a dot, this name and a dot and more (the new file
//                          that is to replace it)
//   VORNEL_SHIM_FAIL       close: each close of it fails with EIO after closing it, as when
//                          the data cannot be written back;
//                          full_until_cut: each write to it finds the disk full until it is
//                          cut with ftruncate, as a disk whose only room is the file's own
//                          (the new file is never cut);
//                          cut: each ftruncate of it fails with EIO, the file left as it was;
//                          flock_EIO, flock_ESTALE, flock_ENOLCK, flock_EINTR,
//                          flock_EWOULDBLOCK: each flock of it fails with that error;
//                          flock_EINTR_once: its first flock fails with EINTR
//   VORNEL_SHIM_LEFT_OPEN  a path: when the program ends, the number of its descriptors of
//                          the file still open is written there

#include <dirent.h>
#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Whether the descriptor is one of the watched file's.
bool is_watched(int fd) {
  const char* name = std::getenv("VORNEL_SHIM_FILE");
  if (name == nullptr || *name == '\0') return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target);
  if (length <= 0) return false;
  const std::string_view path(target, static_cast<std::size_t>(length));
  const std::string_view wanted(name);
  if (path.size() > wanted.size() && path.ends_with(wanted) &&
      path[path.size() - wanted.size() - 1] == '/') {
    return true;
  }
  const std::string_view last = path.substr(path.rfind('/') + 1);
  return last.size() > wanted.size() + 2 && last[0] == '.' && last.substr(1).starts_with(wanted) &&
         last[wanted.size() + 1] == '.';
}

bool fails(std::string_view call, int fd) {
  const char* chosen = std::getenv("VORNEL_SHIM_FAIL");
  return chosen != nullptr && call == chosen && is_watched(fd);
}

template <typename Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

int count_watched_open() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  const int own = ::dirfd(dir);
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd != own && is_watched(fd)) ++count;
  }
  ::closedir(dir);
  return count;
}

__attribute__((destructor)) void report_left_open() {
  const char* path = std::getenv("VORNEL_SHIM_LEFT_OPEN");
  if (path == nullptr) return;
  if (std::FILE* out = std::fopen(path, "w")) {
    std::fprintf(out, "%d\n", count_watched_open());
    std::fclose(out);
  }
}

}  // namespace

// Whether the watched file has been cut since the program started.
bool g_cut = false;

extern "C" int ftruncate(int fd, off_t length) {
  if (fails("cut", fd)) {
    errno = EIO;
    return -1;
  }
  if (is_watched(fd)) g_cut = true;
  return next<int(int, off_t)>("ftruncate")(fd, length);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  if (fails("full_until_cut", fd) && !g_cut) {
    errno = ENOSPC;
    return -1;
  }
  return next<ssize_t(int, const void*, size_t)>("write")(fd, bytes, count);
}

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at) {
  if (fails("full_until_cut", fd) && !g_cut) {
    errno = ENOSPC;
    return -1;
  }
  return next<ssize_t(int, const void*, size_t, off_t)>("pwrite")(fd, bytes, count, at);
}

// The error that each flock of the watched file fails with, as VORNEL_SHIM_FAIL names it.
int flock_error(int fd) {
  struct Named {
    const char* name;
    int error;
  };
  static constexpr Named kErrors[] = {{"flock_EIO", EIO},
                                      {"flock_ESTALE", ESTALE},
                                      {"flock_ENOLCK", ENOLCK},
                                      {"flock_EINTR", EINTR},
                                      {"flock_EWOULDBLOCK", EWOULDBLOCK}};
  for (const Named& named : kErrors) {
    if (fails(named.name, fd)) return named.error;
  }
  static bool interrupted_once = false;
  if (fails("flock_EINTR_once", fd) && !interrupted_once) {
    interrupted_once = true;
    return EINTR;
  }
  return 0;
}

extern "C" int flock(int fd, int operation) {
  if (const int error = flock_error(fd)) {
    errno = error;
    return -1;
  }
  return next<int(int, int)>("flock")(fd, operation);
}

extern "C" int close(int fd) {
  const bool failing = fails("close", fd);
  const int closed = next<int(int)>("close")(fd);
  if (failing && closed == 0) {
    errno = EIO;
    return -1;
  }
  return closed;
}
