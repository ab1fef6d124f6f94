#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.hpp"

namespace vornel::platform::windows {

// What the keyboard BIOS needs of a key-down record of the console (the
// KEY_EVENT_RECORD that ReadConsoleInputW gives): the virtual key, the scan
// code of the key, the UTF-16 character it typed (0 for none) and the state
// of the modifier keys (the dwControlKeyState bits).
struct ConsoleKey {
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  char16_t character = 0;
  std::uint32_t control_state = 0;
};

// The PC key word of a key pressed on the console, or none for a key that
// the PC keyboard does not give (Shift, Ctrl or Alt alone, the lock keys,
// the Windows keys, a dead key, a character without a code-page glyph).
//
// Keys are told by their virtual key first, not by their character: a
// console may send Esc with character 0. The cursor keys, F1 to F12, Esc,
// Backspace, Tab and Enter give the PC's words for them with the modifiers
// held (see platform/pc/pc_keys.hpp). A character below 80h carries the scan
// code of the record (the physical key), or that of the US layout where
// the record has none; with Alt it is that key's Alt form; with Ctrl and Alt
// both held it is a character of AltGr and is taken as typed. A character
// from 80h on is its code-page 437 byte with scan code 00h (é 0082h, ½
// 00ABh), as typed on the keypad with Alt. Ctrl-Break comes to the console's
// control handler, not here (see WinLifetime).
std::optional<KeyWord> pc_key_word(const ConsoleKey& key);

}  // namespace vornel::platform::windows
