/*
 * Serves reads from a block fetched with pread, which leaves the descriptor's offset alone until
 * give_back moves it to the first unused byte.
 */
#include "platform/host/input_read_ahead.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vornel::platform::host {

static_assert(std::atomic<off_t>::is_always_lock_free);

bool InputReadAhead::applies() {
  if (!applies_) {
    struct stat st {};
    applies_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }
  return *applies_;
}

ssize_t InputReadAhead::read(std::span<std::uint8_t> into) {
  // Refills only when the block is used up, so a read may return less than asked: with 10 bytes
  // left, a request for 100 gets 10.
  if (begin_ == end_) {
    off_t at = used_;
    if (at < 0) {
      at = ::lseek(fd_, 0, SEEK_CUR);
      if (at < 0) return -1;
      used_ = at;
    }
    const ssize_t n = ::pread(fd_, bytes_, kSize, at);
    if (n <= 0) return n;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  const std::size_t from = begin_;
  const std::size_t n = std::min(into.size(), end_ - from);
  std::copy_n(bytes_ + from, n, into.begin());
  used_ += static_cast<off_t>(n);
  begin_ = from + n;
  return static_cast<ssize_t>(n);
}

void InputReadAhead::give_back() {
  const off_t at = used_;
  // Nothing was read, so the offset is already right.
  if (at < 0) return;
  const int saved_errno = errno;
  ::lseek(fd_, at, SEEK_SET);
  errno = saved_errno;
}

}  // namespace vornel::platform::host
