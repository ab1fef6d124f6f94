#include "console/line_keys.hpp"

#include <array>

namespace vornel::console {

namespace {

using enum Edit;

// The bytes 00h to 1Fh. Those marked character are put into the line and
// shown as their glyphs.
constexpr std::array<Edit, 32> kControl = {
    character,      // 00h (only from redirected input, and there it is FEh)
    character,      // 01h Ctrl-A
    word_left,      // 02h Ctrl-B
    brk,            // 03h Ctrl-C
    character,      // 04h Ctrl-D
    erase_to_end,   // 05h Ctrl-E
    word_right,     // 06h Ctrl-F
    bell,           // 07h Ctrl-G
    delete_left,    // 08h Backspace, Ctrl-H
    tab,            // 09h Tab, Ctrl-I
    line_feed,      // 0Ah Ctrl-J, Ctrl-Enter
    cursor_start,   // 0Bh Ctrl-K
    bell,           // 0Ch Ctrl-L
    finish,         // 0Dh Enter, Ctrl-M
    cursor_end,     // 0Eh Ctrl-N
    character,      // 0Fh Ctrl-O
    character,      // 10h Ctrl-P
    character,      // 11h Ctrl-Q
    toggle_insert,  // 12h Ctrl-R
    character,      // 13h Ctrl-S
    nothing,        // 14h Ctrl-T
    erase_line,     // 15h Ctrl-U
    character,      // 16h Ctrl-V
    character,      // 17h Ctrl-W
    character,      // 18h Ctrl-X
    character,      // 19h Ctrl-Y
    character,      // 1Ah Ctrl-Z
    erase_line,     // 1Bh Esc
    cursor_right,   // 1Ch Ctrl-backslash
    cursor_left,    // 1Dh Ctrl-]
    bell,           // 1Eh Ctrl-^
    bell,           // 1Fh Ctrl-_
};

// Extended keys by scan code; the ones left out are discarded.
constexpr std::array<std::optional<Edit>, 256> make_extended() {
  std::array<std::optional<Edit>, 256> table{};
  const auto set = [&table](int from, int to, Edit edit) {
    for (int scan = from; scan <= to; ++scan) table[scan] = edit;
  };
  set(0x4B, 0x4B, cursor_left);                                     // Left
  set(0x4D, 0x4D, cursor_right);                                    // Right
  set(0x47, 0x47, cursor_start);                                    // Home
  set(0x4F, 0x4F, cursor_end);                                      // End
  set(0x52, 0x52, toggle_insert);                                   // Ins
  set(0x53, 0x53, delete_at_cursor);                                // Del
  set(0x73, 0x73, word_left);                                       // Ctrl-Left
  set(0x74, 0x74, word_right);                                      // Ctrl-Right
  set(0x75, 0x75, erase_to_end);                                    // Ctrl-End
  set(0x3B, 0x44, nothing);                                         // F1 to F10
  set(0x85, 0x86, nothing);                                         // F11, F12
  for (int scan : {0x48, 0x50, 0x77, 0x76}) set(scan, scan, bell);  // Up, Down, Ctrl-Home, -PgDn
  set(0x54, 0x71, bell);  // Shift-, Ctrl- and Alt-F1 to F10
  set(0x87, 0x8C, bell);  // Shift-, Ctrl- and Alt-F11, F12
  set(0x10, 0x19, bell);  // Alt-Q to Alt-P
  set(0x1E, 0x26, bell);  // Alt-A to Alt-L
  set(0x2C, 0x32, bell);  // Alt-Z to Alt-M
  for (int scan : {0x03, 0x0F, 0x49, 0x51, 0x72})
    set(scan, scan, bell);  // Ctrl-2, Shift-Tab,
                            // PgUp, PgDn, Ctrl-PrtSc
  set(0x78, 0x83, bell);    // Alt-1 to Alt-=
  return table;
}

constexpr std::array<std::optional<Edit>, 256> kExtended = make_extended();

EditKey of_character(std::uint8_t ch) {
  if (ch < kControl.size()) return {kControl[ch], ch};
  return {character, ch};
}

}  // namespace

bool ends_insert(Edit edit) {
  switch (edit) {
    case cursor_left:
    case cursor_right:
    case cursor_start:
    case cursor_end:
    case word_left:
    case word_right:
    case erase_to_end:
    case erase_line:
    case line_feed:
    case finish:
    case brk:
      return true;
    default:
      return false;
  }
}

std::optional<EditKey> key_of_word(platform::KeyWord word, bool enhanced) {
  if (word == 0x0000) return EditKey{brk};
  const auto ch = static_cast<std::uint8_t>(word & 0xFF);
  if (ch == 0x00 || (enhanced && (ch == 0xE0 || ch == 0xF0))) {
    const std::optional<Edit> edit = kExtended[word >> 8];
    if (!edit) return std::nullopt;
    return EditKey{*edit};
  }
  if (ch == 0xFD) return std::nullopt;
  return of_character(ch);
}

EditKey key_of_byte(std::uint8_t byte) {
  if (byte == 0x00) return {character, 0xFE};
  return of_character(byte);
}

}  // namespace vornel::console
