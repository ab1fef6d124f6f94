#pragma once

#include <cstdint>

namespace vornel::platform {

// The DOS console device CON: what DOS reads and writes when a standard
// handle is the terminal.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual void write_char(std::uint8_t ch) = 0;
  virtual std::uint8_t read_char() = 0;
  virtual void discard_type_ahead() = 0;
};

}  // namespace vornel::platform
