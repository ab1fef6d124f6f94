#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.hpp"

namespace vornel::platform::pc {

// The key words that the PC's keyboard BIOS gives for its keys (functions
// 10h and 11h: the enhanced keyboard), whatever a host's keyboard sends for
// them: scan code × 256 + character, in hex.

constexpr KeyWord key_word(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<KeyWord>(scan << 8 | ch);
}

inline constexpr KeyWord kEscKey = key_word(0x01, 0x1B);

// The scan code of the key that types a printable ASCII character (20h to
// 7Eh) on the US layout, shifted or not; 0 for any other byte.
std::uint8_t us_scan_code(std::uint8_t ch);

// The key word of a byte below 80h typed as a character: a printable one
// with its key's scan code ("a" 1E61h, "A" 1E41h), Ctrl with a letter as
// the letter key with the byte (01h 1E01h), and Backspace (08h, 7Fh) 0E08h,
// Tab 0F09h, Ctrl-Enter (0Ah) 1C0Ah, Enter 1C0Dh, Esc 011Bh, Ctrl-2 (00h)
// 0300h, Ctrl-\ 2B1Ch, Ctrl-] 1B1Dh, Ctrl-6 071Eh, Ctrl-- 0C1Fh.
KeyWord ascii_key(std::uint8_t ch);

// The key that types the byte, with Alt held, where the PC keyboard has such
// a key: its scan code and 00h (Alt-a 1E00h); Alt-1 to Alt-= of the top row
// 7800h to 8300h; Alt-Backspace 0E00h, Alt-Tab A500h, Alt-Enter 1C00h,
// Alt-Space 3920h.
std::optional<KeyWord> alt_key(std::uint8_t ch);

// The modifiers held with a key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The cursor keys: plain (and with Shift), with Ctrl, with Alt.
//               plain  Ctrl   Alt
//   Up          4800h  8D00h  9800h
//   Down        5000h  9100h  A000h
//   Right       4D00h  7400h  9D00h
//   Left        4B00h  7300h  9B00h
//   Home        4700h  7700h  9700h
//   End         4F00h  7500h  9F00h
//   Ins         5200h  9200h  A200h
//   Del         5300h  9300h  A300h
//   PgUp        4900h  8400h  9900h
//   PgDn        5100h  7600h  A100h
enum class CursorKey { up, down, right, left, home, end, ins, del, page_up, page_down };
KeyWord cursor_key(CursorKey key, Modifiers held);

// F1 to F12 (n from 1 to 12), plain and with Shift, Ctrl or Alt (the last
// of these held wins: Alt, then Ctrl, then Shift).
//               plain   Shift   Ctrl    Alt
//   F1 to F10   3B00h   5400h   5E00h   6800h
//               to      to      to      to
//               4400h   5D00h   6700h   7100h
//   F11         8500h   8700h   8900h   8B00h
//   F12         8600h   8800h   8A00h   8C00h
KeyWord function_key(int n, Modifiers held);

}  // namespace vornel::platform::pc
