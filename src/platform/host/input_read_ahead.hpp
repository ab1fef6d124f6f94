#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vornel::platform::host {

// Standard input from a regular file, read in blocks. The blocks are read
// at their place in the file without moving its offset; at every end the
// offset is set to the first byte not used, so that the next reader of the
// file gets exactly the rest. Its storage is fixed, so a signal handler can
// do that with lseek(2) alone.
//
// Any other input (a pipe, a device) is not read ahead: a byte taken from
// it could not be given back.
class InputReadAhead {
 public:
  explicit InputReadAhead(int fd) : fd_(fd) {}
  InputReadAhead(const InputReadAhead&) = delete;
  InputReadAhead& operator=(const InputReadAhead&) = delete;
  ~InputReadAhead() { give_back(); }

  // Whether the descriptor is read ahead: a regular file. Asked of the host
  // once.
  bool applies();
  // Reads into `into` as read(2) does (0 at the end of the file, -1 and
  // errno on failure).
  ssize_t read(std::span<std::uint8_t> into);
  // Forgets the bytes read ahead, to be read again from the file (which the
  // program may have written meanwhile).
  void forget() { end_ = begin_; }
  // Sets the file offset to the first byte not used. Only async-signal-safe
  // calls: this runs from a signal handler too.
  void give_back();

 private:
  static constexpr std::size_t kSize = 4096;

  int fd_;
  std::optional<bool> applies_;
  std::uint8_t bytes_[kSize] = {};
  // bytes_[begin_, end_) are not used yet; `used_` is the place in the file
  // of the first of them, -1 before the first read. A signal handler reads
  // only `used_`, which counts a byte once it is handed over.
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::atomic<off_t> used_{-1};
};

}  // namespace vornel::platform::host
