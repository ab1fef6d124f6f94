#include "platform/windows/keyboard.hpp"

#include <windows.h>

#include "platform/windows/console_keys.hpp"

namespace vornel::platform::windows {

namespace {

// How long a wait for a key lasts before the program looks at the
// console's size again.
constexpr DWORD kWaitSliceMs = 100;

}  // namespace

// The breaks noted, then every record the console holds, without waiting.
void WinKeyboard::take_waiting_keys(std::deque<KeyWord>& keys) {
  while (const auto key = lifetime_.take_break()) keys.push_back(*key);
  const HANDLE input = console_.keyboard();
  if (input == INVALID_HANDLE_VALUE) return;
  for (;;) {
    DWORD count = 0;
    if (!::GetNumberOfConsoleInputEvents(input, &count) || count == 0) return;
    INPUT_RECORD records[32];
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, records, 32, &read) || read == 0) return;
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      if (!key.bKeyDown) continue;
      const auto word = pc_key_word({.virtual_key = key.wVirtualKeyCode,
                                     .scan_code = key.wVirtualScanCode,
                                     .character = static_cast<char16_t>(key.uChar.UnicodeChar),
                                     .control_state = key.dwControlKeyState});
      if (!word) continue;
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) keys.push_back(*word);
    }
  }
}

// A wait for a key is made in slices, each one a wait of the program's.
void WinKeyboard::take_keys(std::deque<KeyWord>& keys, bool wait) {
  take_waiting_keys(keys);
  while (wait && keys.empty()) {
    requests_.wait(console_.keyboard(), kWaitSliceMs, true);
    take_waiting_keys(keys);
  }
}

void WinKeyboard::discard_type_ahead() {
  drop_kept_keys();
  if (console_.keyboard() != INVALID_HANDLE_VALUE) ::FlushConsoleInputBuffer(console_.keyboard());
}

}  // namespace vornel::platform::windows
