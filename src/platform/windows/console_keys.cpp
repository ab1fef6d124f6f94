#include "platform/windows/console_keys.hpp"

#include <windows.h>

#include "platform/pc/pc_keys.hpp"
#include "platform/terminal/cp437.hpp"

namespace vornel::platform::windows {

namespace {

pc::Modifiers modifiers_of(std::uint32_t state) {
  return {.shift = (state & SHIFT_PRESSED) != 0,
          .alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0,
          .ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0};
}

std::optional<pc::CursorKey> cursor_key_of(std::uint16_t virtual_key) {
  switch (virtual_key) {
    case VK_UP:
      return pc::CursorKey::up;
    case VK_DOWN:
      return pc::CursorKey::down;
    case VK_RIGHT:
      return pc::CursorKey::right;
    case VK_LEFT:
      return pc::CursorKey::left;
    case VK_HOME:
      return pc::CursorKey::home;
    case VK_END:
      return pc::CursorKey::end;
    case VK_INSERT:
      return pc::CursorKey::ins;
    case VK_DELETE:
      return pc::CursorKey::del;
    case VK_PRIOR:
      return pc::CursorKey::page_up;
    case VK_NEXT:
      return pc::CursorKey::page_down;
    default:
      return std::nullopt;
  }
}

// The keys that the PC knows by their key, whatever character they type.
std::optional<KeyWord> named_key(std::uint16_t virtual_key, pc::Modifiers held) {
  switch (virtual_key) {
    case VK_ESCAPE:
      return held.alt ? pc::key_word(0x01, 0x00) : pc::kEscKey;
    case VK_BACK:
      return held.alt ? pc::key_word(0x0E, 0x00) : pc::key_word(0x0E, held.ctrl ? 0x7F : 0x08);
    case VK_TAB:
      return held.alt    ? pc::key_word(0xA5, 0x00)
             : held.ctrl ? pc::key_word(0x94, 0x00)
                         : pc::key_word(0x0F, held.shift ? 0x00 : 0x09);
    case VK_RETURN:
      return held.alt ? pc::key_word(0x1C, 0x00) : pc::key_word(0x1C, held.ctrl ? 0x0A : 0x0D);
    default:
      break;
  }
  if (virtual_key >= VK_F1 && virtual_key <= VK_F12) {
    return pc::function_key(virtual_key - VK_F1 + 1, held);
  }
  return std::nullopt;
}

bool is_keypad_digit(std::uint16_t virtual_key) {
  return (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) || virtual_key == VK_DECIMAL;
}

// A character below 80h: with the record's scan code, the key that was
// pressed, or the US layout's where the record has none.
KeyWord ascii_character(std::uint8_t ch, std::uint16_t scan_code) {
  const KeyWord usual = pc::ascii_key(ch);
  if (scan_code == 0 || scan_code > 0xFF) return usual;
  return pc::key_word(static_cast<std::uint8_t>(scan_code), ch);
}

}  // namespace

std::optional<KeyWord> pc_key_word(const ConsoleKey& key) {
  pc::Modifiers held = modifiers_of(key.control_state);
  const char16_t ch = key.character;
  // AltGr is Ctrl and Alt to the console: what it types is a character.
  if (ch >= 0x20 && held.ctrl && held.alt) held = {};

  if (const auto cursor = cursor_key_of(key.virtual_key)) return pc::cursor_key(*cursor, held);
  if (const auto named = named_key(key.virtual_key, held)) return named;
  // Alt with keypad digits makes a character code on the PC, never a key.
  if (held.alt && is_keypad_digit(key.virtual_key)) return std::nullopt;
  // Ctrl-2 types no character on the console; the PC gives it as 0300h.
  if (ch == 0 && held.ctrl && key.virtual_key == '2') return pc::key_word(0x03, 0x00);
  if (ch == 0) return std::nullopt;

  if (ch < 0x80) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (held.alt) return pc::alt_key(byte);
    return ascii_character(byte, key.scan_code);
  }
  const auto code = terminal::cp437_upper_code(static_cast<char32_t>(ch));
  if (!code) return std::nullopt;
  return pc::key_word(0x00, *code);
}

}  // namespace vornel::platform::windows
