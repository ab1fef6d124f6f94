#pragma once

#include <deque>

#include "platform/host/host_video.hpp"
#include "platform/host/terminal_session.hpp"
#include "platform/keyboard.hpp"

namespace vornel::platform::host {

// The keyboard BIOS over the controlling terminal: the terminal's bytes and
// key sequences turned into PC key words. Keys typed before a call are kept.
class HostKeyboard : public Keyboard {
 public:
  HostKeyboard(TerminalSession& terminal, HostVideo& video);

  std::optional<KeyWord> key_waiting(bool enhanced) override;
  KeyWord read_key(bool enhanced) override;
  std::uint8_t model_byte() override { return 0xFC; }
  std::uint8_t keyboard_flags() override { return 0x10; }

  // Keys waiting are dropped (DOS discarding its type-ahead).
  void discard_type_ahead();

 private:
  // Reads one key from the terminal, waiting at most timeout_ms; none when
  // nothing came or the bytes made no key.
  std::optional<KeyWord> decode(int timeout_ms);
  std::optional<KeyWord> decode_escape();

  TerminalSession& terminal_;
  HostVideo& video_;
  std::deque<KeyWord> waiting_;
};

}  // namespace vornel::platform::host
