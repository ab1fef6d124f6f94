#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vornel::platform::posix {

// The bytes of a host descriptor collected and written in blocks: when the
// block is full and whenever the owner says so. Its storage is fixed, so a
// signal handler can write out what is collected with write(2) alone.
//
// A write that the host refuses (a full device, a reader that has gone) is
// passed over: the bytes are dropped and collecting goes on.
class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { write_out(); }

  // What fits in the room left is copied at once; more is taken block by
  // block, each full block written out before the next is begun.
  void add(std::span<const std::uint8_t> bytes) {
    const std::size_t at = end_.load(std::memory_order_relaxed);
    if (bytes.size() > kSize - at) return add_in_blocks(bytes);
    std::copy_n(bytes.begin(), bytes.size(), bytes_ + at);
    // Ordered for a signal handler of this same thread (see write_out).
    std::atomic_signal_fence(std::memory_order_release);
    end_.store(at + bytes.size(), std::memory_order_relaxed);
  }
  // Writes out what is collected. Only async-signal-safe calls: this runs
  // from a signal handler too.
  void write_out();
  bool empty() const { return begin_ == end_; }

 private:
  static constexpr std::size_t kSize = 65536;

  void add_in_blocks(std::span<const std::uint8_t> bytes);

  int fd_;
  std::uint8_t bytes_[kSize];  // not cleared: only what is written is read
  // What is still to be written: bytes_[begin_, end_). A byte is stored
  // before end_ counts it, and begin_ moves on as each write is done, with the
  // signals held in between, so a signal handler finds whole bytes and none
  // written twice.
  std::atomic<std::size_t> begin_{0};
  std::atomic<std::size_t> end_{0};
};

}  // namespace vornel::platform::posix
