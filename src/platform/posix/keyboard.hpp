#pragma once

#include <deque>

#include "platform/pc/type_ahead_keyboard.hpp"
#include "platform/posix/console.hpp"
#include "platform/posix/standard_handles.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace vornel::platform::posix {

// The keyboard BIOS over the console terminal. Keys typed before a call are
// kept. The wait for a key is the program's one wait (see StandardHandles),
// where the requests from outside are served: the end of the run leaves it
// as EndRequested. The settings tell how the terminal's bytes are read.
class HostKeyboard final : public pc::TypeAheadKeyboard {
 public:
  HostKeyboard(Tty& terminal, StandardHandles& standard, terminal::KeySettings settings);

  // Keys waiting are dropped (DOS discarding its type-ahead).
  void discard_type_ahead();

 private:
  bool open_keyboard() override;
  void take_keys(std::deque<KeyWord>& keys, bool wait) override;

  Tty& terminal_;
  StandardHandles& standard_;
  terminal::TerminalBytes bytes_;
  terminal::KeySettings settings_;
};

}  // namespace vornel::platform::posix
