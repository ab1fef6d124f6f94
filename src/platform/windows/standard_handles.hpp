#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/standard_streams.hpp"

namespace vornel::platform::windows {

// The host's handle of standard handle 0, 1 or 2.
HANDLE standard_host_handle(Handle handle);
// Whether a host handle is a console's (its console mode can be read).
bool is_console_handle(HANDLE handle);

// The standard handles of the process that are not the console:
//   - standard output is collected, and written out before any other file is
//     touched, before standard input waits, and when settled;
//   - standard input is read without taking from a later reader a byte that
//     the program did not use: a file is read ahead at its place, and when
//     settled its file pointer is set to the first byte not used, so that the
//     next program of a batch file reads on from there; a pipe is read only
//     as far as it holds bytes; a character device (NUL) is the end of data.
// The buffers outlast the console, which settles them when given back.
class WinStandardHandles final : public dos::StandardStreams {
 public:
  // `before_wait` runs before each slice of a wait for standard input: it
  // shows the screen, and may end the run by throwing EndRequested.
  explicit WinStandardHandles(std::function<void()> before_wait);
  ~WinStandardHandles() override;
  WinStandardHandles(const WinStandardHandles&) = delete;
  WinStandardHandles& operator=(const WinStandardHandles&) = delete;

  // A standard handle is the console when its console mode can be read.
  bool is_console(Handle handle) override;
  dos::HostFile host_file(Handle handle) override;

  void write_output(std::span<const std::uint8_t> bytes) override;
  std::optional<std::size_t> read_input(std::span<std::uint8_t> into) override;
  // Another file may be the file of a standard handle: it sees the bytes
  // written so far, and input read ahead is read again after it.
  void before_other_files() override;
  // Every end: the output written out, and standard input given back.
  void settle();

 private:
  enum class Kind { file, pipe, device, other };
  static constexpr std::size_t kSize = 65536;

  Kind input_kind();
  void write_out();
  std::optional<std::size_t> read_file(std::span<std::uint8_t> into);
  std::optional<std::size_t> read_pipe(std::span<std::uint8_t> into);
  std::optional<std::size_t> read_unpeekable_pipe(std::span<std::uint8_t> into);
  std::optional<std::size_t> read_held(std::span<std::uint8_t> into);

  std::function<void()> before_wait_;
  std::vector<std::uint8_t> output_;
  std::optional<Kind> input_kind_;
  // A file read ahead: bytes_[begin_, end_) not used yet, the first of them at
  // `used_` in the file (none before the first read).
  std::vector<std::uint8_t> bytes_;
  std::size_t begin_ = 0;
  std::optional<std::uint64_t> used_;
};

}  // namespace vornel::platform::windows
