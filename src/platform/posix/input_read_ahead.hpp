#pragma once

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// Standard input read ahead in blocks, without taking from a later reader a
// byte that the program did not use:
//   - a regular file is read at its place without moving its offset, and at
//     every end the offset is set to the first byte not used;
//   - a pipe is looked into with tee(2), which copies what it holds into a
//     pipe of our own without taking it; the bytes handed out are taken from
//     the pipe itself before the next look and at every end;
//   - a pipe where the host has no tee, or refuses it, is read a byte at a
//     time, so that it never gives the program more than it uses.
// Its storage is fixed, so a signal handler can do the ending's part with
// lseek(2) or read(2) alone. Any other input (a device) is not read ahead.
class InputReadAhead {
 public:
  // The looks into a pipe are made through `calls`, which must outlive the
  // read-ahead.
  InputReadAhead(const SystemCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  InputReadAhead(const InputReadAhead&) = delete;
  InputReadAhead& operator=(const InputReadAhead&) = delete;
  ~InputReadAhead();

  // Whether the descriptor is read ahead. Asked of the host once.
  bool applies() { return kind() != Kind::none; }
  // Whether the next read is sure not to wait: a file, or a byte looked at
  // and not yet handed out.
  bool never_waits() { return kind() == Kind::file || (kind() == Kind::pipe && begin_ < end_); }
  // Before a look at the input (whether a read would wait): the bytes
  // handed out leave a pipe, so that what it holds is only what is to come.
  void settle() {
    if (kind() == Kind::pipe && begin_ == end_) take_handed_out();
  }
  // Reads into `into` as read(2) does (0 at the end of the data, -1 and
  // errno on failure).
  ssize_t read(std::span<std::uint8_t> into);
  // Whether bytes read ahead wait to be handed out: a read of them takes
  // them at once, without a call to the host.
  bool holds_bytes() const { return begin_ < end_; }
  // Hands out what `into` takes of the bytes read ahead.
  std::size_t hand_out(std::span<std::uint8_t> into) {
    const std::size_t from = begin_;
    const std::size_t n = std::min(into.size(), end_ - from);
    if (n == 1) {
      into[0] = bytes_[from];
    } else {
      std::copy_n(bytes_ + from, n, into.begin());
    }
    // Only a signal handler of this same thread reads the counts, so a
    // signal fence orders them; a locked addition would cost more than the
    // byte itself.
    std::atomic_signal_fence(std::memory_order_release);
    if (kind() == Kind::file) {
      used_.store(used_.load(std::memory_order_relaxed) + static_cast<off_t>(n),
                  std::memory_order_relaxed);
    } else {
      handed_.store(handed_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    begin_ = from + n;
    return n;
  }
  // Forgets the bytes of a file read ahead, to be read again from the file
  // (which the program may have written meanwhile).
  void forget();
  // Gives back what the program did not use. Only async-signal-safe calls:
  // this runs from a signal handler too.
  void give_back();

 private:
  enum class Kind { not_asked, none, file, pipe, pipe_by_bytes };
  static constexpr std::size_t kSize = 65536;

  // What the descriptor is, asked of the host at the first use.
  Kind kind() { return kind_ != Kind::not_asked ? kind_ : find_kind(); }
  Kind find_kind();
  ssize_t fill_from_file();
  ssize_t fill_from_pipe();
  void take_handed_out();

  const SystemCalls& calls_;
  int fd_;
  Kind kind_ = Kind::not_asked;
  int look_[2] = {-1, -1};     // the pipe of our own that tee copies into
  std::uint8_t bytes_[kSize];  // not cleared: only what is written is read
  std::uint8_t scrap_[kSize];  // where the bytes handed out are taken to
  // bytes_[begin_, end_) are not used yet. For a file, `used_` is the place
  // of the first of them, -1 before the first read; for a pipe, `handed_`
  // counts the bytes handed out but still in the pipe. A signal handler
  // reads only these two, which count a byte once it is handed over.
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::atomic<off_t> used_{-1};
  std::atomic<off_t> given_back_{-1};  // where the offset was set at the last end
  std::atomic<std::size_t> handed_{0};
};

}  // namespace vornel::platform::posix
