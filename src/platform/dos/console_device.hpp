#pragma once

#include <cstdint>

namespace vornel::platform::dos {

// The DOS console device CON: what DOS reads and writes when a standard
// handle is the terminal.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual void write_char(std::uint8_t ch) = 0;
  virtual std::uint8_t read_char() = 0;
  virtual void discard_type_ahead() = 0;
  // Before a read of redirected standard input, which may wait: what the
  // program has shown so far reaches the screen first, and the wait for
  // input is made here, where what the world outside asks meanwhile is
  // served (the run may end here).
  virtual void wait_for_input() {}
  // Before a read of redirected standard input that never waits (a file):
  // what was asked from outside is served all the same.
  virtual void serve_requests() {}
};

}  // namespace vornel::platform::dos
