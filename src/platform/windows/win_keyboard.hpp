#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.hpp"
#include "platform/windows/win_console.hpp"
#include "platform/windows/win_lifetime.hpp"
#include "platform/windows/win_requests.hpp"

namespace vornel::platform::windows {

// The keyboard BIOS over the console's input records: each key-down record
// is a PC key word (see pc_key_word), and a break that the control handler
// took is the PC's Ctrl-C or Ctrl-Break. Keys typed before a call are
// kept. The wait for a key is one of the program's waits (see WinRequests):
// the end of the run leaves it as EndRequested.
class WinKeyboard : public Keyboard {
 public:
  WinKeyboard(WinConsole& console, WinLifetime& lifetime, WinRequests& requests)
      : console_(console), lifetime_(lifetime), requests_(requests) {}

  std::optional<KeyWord> key_waiting(bool enhanced) override;
  KeyWord read_key(bool enhanced) override;
  std::uint8_t model_byte() override { return 0xFC; }
  std::uint8_t keyboard_flags() override { return 0x10; }

  // Keys waiting are dropped, the console's own too (DOS discarding its
  // type-ahead).
  void discard_type_ahead();

 private:
  void take_waiting_keys();

  WinConsole& console_;
  WinLifetime& lifetime_;
  WinRequests& requests_;
  std::deque<KeyWord> waiting_;
};

}  // namespace vornel::platform::windows
