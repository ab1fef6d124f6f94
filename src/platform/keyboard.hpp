#pragma once

#include <cstdint>
#include <optional>

namespace vornel::platform {

// A key word as the keyboard BIOS gives it: scan code × 256 + character.
using KeyWord = std::uint16_t;

// The keyboard BIOS (interrupt 16h) and the bytes of the machine that tell
// which keyboard is fitted.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Functions 01h/11h: the key waiting, without taking it.
  virtual std::optional<KeyWord> key_waiting(bool enhanced) = 0;
  // Functions 00h/10h: waits for a key and takes it.
  virtual KeyWord read_key(bool enhanced) = 0;
  // The machine model byte (F000h:FFFEh) and the keyboard flags byte
  // (0040h:0096h).
  virtual std::uint8_t model_byte() = 0;
  virtual std::uint8_t keyboard_flags() = 0;
};

}  // namespace vornel::platform
