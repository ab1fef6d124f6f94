#pragma once

#include <cerrno>
#include <utility>

#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// A descriptor given back at the end of its scope, errno kept, unless it is
// released first.
class HeldDescriptor {
 public:
  HeldDescriptor(const SystemCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  ~HeldDescriptor() {
    const int saved = errno;
    if (fd_ >= 0) calls_.close(fd_);
    errno = saved;
  }
  HeldDescriptor(HeldDescriptor&& other) noexcept : calls_(other.calls_), fd_(other.release()) {}
  HeldDescriptor(const HeldDescriptor&) = delete;
  HeldDescriptor& operator=(const HeldDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // Holds `fd` in place of the one held, which is given back.
  void reset(int fd) {
    HeldDescriptor old(calls_, fd_);
    fd_ = fd;
  }

 private:
  const SystemCalls& calls_;
  int fd_;
};

}  // namespace vornel::platform::posix
