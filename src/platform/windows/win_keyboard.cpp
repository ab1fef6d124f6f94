/*
 * Turns console input records and noted breaks into PC key words, kept in one queue that peeking,
 * reading and discarding share. The console is asked only when the queue is empty, so words leave
 * in the order they were taken. A peek drains the console without blocking, while a read
 * alternates waiting and draining until a word is there.
 */
#include "platform/windows/win_keyboard.hpp"

#include <windows.h>

#include "platform/windows/console_keys.hpp"

namespace vornel::platform::windows {

namespace {

// How long a wait for a key lasts before the program looks at the
// console's size again.
constexpr DWORD kWaitSliceMs = 100;

}  // namespace

// The breaks noted, then every record the console holds, without waiting.
void WinKeyboard::take_waiting_keys() {
  while (const auto key = lifetime_.take_break()) waiting_.push_back(*key);
  const HANDLE input = console_.keyboard();
  if (input == INVALID_HANDLE_VALUE) return;
  for (;;) {
    DWORD count = 0;
    // ReadConsoleInputW blocks on an empty buffer, so the count is checked before each batch of up
    // to 32 records.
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
      // A held key can arrive as one record: a count of 3 queues three words, and 0 still queues
      // one.
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) waiting_.push_back(*word);
    }
  }
}

std::optional<KeyWord> WinKeyboard::key_waiting(bool) {
  if (waiting_.empty() && console_.open()) take_waiting_keys();
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front();
}

KeyWord WinKeyboard::read_key(bool) {
  // A console that cannot be opened yields word 0 instead of entering the wait.
  if (waiting_.empty() && !console_.open()) return 0x0000;
  while (waiting_.empty()) {
    // A wait can end without a key, as when its slice runs out or a key is released, hence the
    // loop.
    requests_.wait(console_.keyboard(), kWaitSliceMs, true);
    take_waiting_keys();
  }
  const KeyWord key = waiting_.front();
  waiting_.pop_front();
  return key;
}

void WinKeyboard::discard_type_ahead() {
  waiting_.clear();
  if (console_.keyboard() != INVALID_HANDLE_VALUE) ::FlushConsoleInputBuffer(console_.keyboard());
}

}  // namespace vornel::platform::windows
