// Preloaded into the program by the end-to-end tests: a signal that comes just as a call on a
// standard handle returns, before the program has counted what the call did.
//
//   VORNEL_SHIM_RAISE  stdout: the first write to standard output that writes something is
//                      followed at once by SIGUSR1; stdin: the same for the first read of
//                      standard input that reads something

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

namespace {

bool g_raised = false;

template <typename Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// Raises SIGUSR1 once, after the first call of `call` on `fd` that moved bytes.
ssize_t then_raise(std::string_view call, int fd, ssize_t moved) {
  const char* chosen = std::getenv("VORNEL_SHIM_RAISE");
  const int chosen_fd = call == "write" ? 1 : 0;
  const std::string_view wanted = call == "write" ? "stdout" : "stdin";
  if (moved > 0 && fd == chosen_fd && !g_raised && chosen != nullptr && wanted == chosen) {
    g_raised = true;
    const int saved_errno = errno;
    ::raise(SIGUSR1);
    errno = saved_errno;
  }
  return moved;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  return then_raise("write", fd,
                    next<ssize_t(int, const void*, size_t)>("write")(fd, bytes, count));
}

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
  return then_raise("read", fd, next<ssize_t(int, void*, size_t)>("read")(fd, bytes, count));
}
