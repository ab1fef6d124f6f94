/*
 * Collects bytes in a fixed block and writes it out when full, retrying interrupted writes and
 * continuing after partial ones.
 */
#include "platform/host/output_buffer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vornel::platform::host {

static_assert(std::atomic<std::size_t>::is_always_lock_free);

void OutputBuffer::add(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (end_ == kSize) write_out();
    const std::size_t at = end_;
    const std::size_t n = std::min(bytes.size(), kSize - at);
    std::copy_n(bytes.begin(), n, bytes_ + at);
    end_ = at + n;
    bytes = bytes.subspan(n);
  }
}

void OutputBuffer::write_out() {
  const int saved_errno = errno;
  for (std::size_t at = begin_, end = end_; at < end;) {
    const ssize_t n = ::write(fd_, bytes_ + at, end - at);
    if (n < 0 && errno == EINTR) continue;
    // Refused, or no room left: the rest is passed over.
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
    begin_ = at;
  }
  // end_ is cleared first: a signal handler arriving between the two stores sees an empty range,
  // whereas clearing begin_ first would have it write everything again.
  end_ = 0;
  begin_ = 0;
  errno = saved_errno;
}

}  // namespace vornel::platform::host
