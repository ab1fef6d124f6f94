#pragma once

#include <deque>

#include "platform/pc/type_ahead_keyboard.hpp"
#include "platform/windows/console.hpp"
#include "platform/windows/lifetime.hpp"
#include "platform/windows/outside_requests.hpp"

namespace vornel::platform::windows {

// The keyboard BIOS over the console's input records: each key-down record
// is a PC key word (see pc_key_word), and a break that the control handler
// took is the PC's Ctrl-C or Ctrl-Break. Keys typed before a call are
// kept. The wait for a key is one of the program's waits (see WinRequests):
// the end of the run leaves it as EndRequested.
class WinKeyboard final : public pc::TypeAheadKeyboard {
 public:
  WinKeyboard(WinConsole& console, WinLifetime& lifetime, WinRequests& requests)
      : console_(console), lifetime_(lifetime), requests_(requests) {}

  // Keys waiting are dropped, the console's own too (DOS discarding its
  // type-ahead).
  void discard_type_ahead();

 private:
  bool open_keyboard() override { return console_.open(); }
  void take_keys(std::deque<KeyWord>& keys, bool wait) override;
  void take_waiting_keys(std::deque<KeyWord>& keys);

  WinConsole& console_;
  WinLifetime& lifetime_;
  WinRequests& requests_;
};

}  // namespace vornel::platform::windows
