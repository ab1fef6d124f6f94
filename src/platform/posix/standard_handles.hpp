#pragma once

#include <functional>

#include "platform/dos/standard_streams.hpp"
#include "platform/posix/console.hpp"
#include "platform/posix/input_read_ahead.hpp"
#include "platform/posix/output_buffer.hpp"
#include "platform/posix/outside_requests.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/terminal/terminal_video.hpp"

namespace vornel::platform::posix {

// The standard handles of the process as the program meets them: the buffer
// of redirected standard output, the read-ahead of redirected standard
// input, and the one wait of the program, where the screen is shown and
// what the world outside asks is served before input is waited for.
//
// Redirected standard output is collected, and written out before any other
// file is touched and before a read of standard input that would wait, so
// that whoever answers at the other end of a pipe sees the prompt first.
// Redirected standard input is read through the read-ahead; what it read
// ahead is read again after another file is touched.
//
// The buffers outlast the terminal, which settles them when given back; the
// terminal, the screen and the requests are reached only at a wait, once
// all of them are made.
class StandardHandles final : public dos::StandardStreams {
 public:
  // The poll of standard input is made through `calls`, which must outlive
  // the handles.
  StandardHandles(const SystemCalls& calls, Tty& terminal, terminal::TerminalVideo& video,
                  OutsideRequests& requests)
      : calls_(calls), terminal_(terminal), video_(video), requests_(requests) {}

  OutputBuffer& output() { return output_; }
  InputReadAhead& input() { return input_; }

  // The program waits: what it wrote is shown first (when the terminal is
  // open), then what was asked from outside is served before each try, until
  // `got_input` tells that the input came. The end of the run leaves it as
  // EndRequested.
  void wait(const std::function<bool()>& got_input);

  // A standard handle is the console when it is a terminal.
  bool is_console(Handle handle) override { return calls_.isatty(handle) == 1; }
  dos::HostFile host_file(Handle handle) override { return handle; }
  void write_output(std::span<const std::uint8_t> bytes) override { output_.add(bytes); }
  std::optional<std::size_t> read_input(std::span<std::uint8_t> into) override;
  void before_other_files() override;

 private:
  // The wait for redirected standard input to have something to read.
  void wait_for_standard_input();

  const SystemCalls& calls_;
  OutputBuffer output_{1};
  InputReadAhead input_{calls_, 0};
  Tty& terminal_;
  terminal::TerminalVideo& video_;
  OutsideRequests& requests_;
};

}  // namespace vornel::platform::posix
