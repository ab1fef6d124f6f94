#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.hpp"
#include "platform/posix/standard_handles.hpp"
#include "platform/posix/tty.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace vornel::platform::posix {

// The keyboard BIOS over the console terminal. Keys typed before a call are
// kept. The wait for a key is the program's one wait (see StandardHandles),
// where the requests from outside are served: the end of the run leaves it
// as EndRequested. The settings tell how the terminal's bytes are read.
class HostKeyboard : public Keyboard {
 public:
  HostKeyboard(Tty& terminal, StandardHandles& standard, terminal::KeySettings settings);

  std::optional<KeyWord> key_waiting(bool enhanced) override;
  KeyWord read_key(bool enhanced) override;
  std::uint8_t model_byte() override { return 0xFC; }
  std::uint8_t keyboard_flags() override { return 0x10; }

  // Keys waiting are dropped (DOS discarding its type-ahead).
  void discard_type_ahead();

 private:
  bool terminal_open();

  Tty& terminal_;
  StandardHandles& standard_;
  terminal::TerminalBytes bytes_;
  terminal::KeySettings settings_;
  std::deque<KeyWord> waiting_;
};

}  // namespace vornel::platform::posix
