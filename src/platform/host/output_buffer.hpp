#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vornel::platform::host {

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

  void add(std::span<const std::uint8_t> bytes);
  // Writes out what is collected. Only async-signal-safe calls: this runs
  // from a signal handler too.
  void write_out();
  bool empty() const { return begin_ == end_; }

 private:
  static constexpr std::size_t kSize = 4096;

  int fd_;
  std::uint8_t bytes_[kSize] = {};
  // What is still to be written: bytes_[begin_, end_). A byte is stored
  // before end_ counts it, and begin_ moves on as each write is done, so a
  // signal handler finds whole bytes and none written twice.
  std::atomic<std::size_t> begin_{0};
  std::atomic<std::size_t> end_{0};
};

}  // namespace vornel::platform::host
