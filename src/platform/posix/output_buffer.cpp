#include "platform/posix/output_buffer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/signals_held.hpp"

namespace vornel::platform::posix {

static_assert(std::atomic<std::size_t>::is_always_lock_free);

// The handler that may write the buffer out runs on this same thread, so
// the order of the stores needs only signal fences, not the full barriers of
// sequentially consistent atomics, which would cost more than the copy of
// a character itself.
void OutputBuffer::add_in_blocks(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (end_.load(std::memory_order_relaxed) == kSize) write_out();
    const std::size_t at = end_.load(std::memory_order_relaxed);
    const std::size_t n = std::min(bytes.size(), kSize - at);
    std::copy_n(bytes.begin(), n, bytes_ + at);
    std::atomic_signal_fence(std::memory_order_release);
    end_.store(at + n, std::memory_order_relaxed);
    bytes = bytes.subspan(n);
  }
}

// The signals are held from each write to its count, so a handler that
// writes out what is left never writes a byte again.
void OutputBuffer::write_out() {
  if (empty()) return;
  const SignalsHeld held;
  const int saved_errno = errno;
  const std::size_t end = end_.load(std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_acquire);
  for (std::size_t at = begin_.load(std::memory_order_relaxed); at < end;) {
    const ssize_t n = ::write(fd_, bytes_ + at, end - at);
    if (n < 0 && errno == EINTR) continue;
    // Refused, or no room left: the rest is passed over.
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
    begin_.store(at, std::memory_order_relaxed);
  }
  end_.store(0, std::memory_order_relaxed);
  begin_.store(0, std::memory_order_relaxed);
  errno = saved_errno;
}

}  // namespace vornel::platform::posix
