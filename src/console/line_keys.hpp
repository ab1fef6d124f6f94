#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.hpp"

namespace vornel::console {

// What a key, or a byte of redirected input, asks the line editor to do.
enum class Edit : std::uint8_t {
  character,  // the byte goes into the line
  word_left,
  word_right,
  cursor_left,
  cursor_right,
  cursor_start,
  cursor_end,
  delete_left,
  delete_at_cursor,
  erase_to_end,
  erase_line,
  tab,
  toggle_insert,
  bell,
  nothing,    // a key that does nothing and makes no sound
  line_feed,  // does nothing, but ends insert mode like a cursor movement
  finish,
  brk,
  end_of_input,  // redirected standard input has no more bytes
};

struct EditKey {
  Edit edit = Edit::nothing;
  std::uint8_t ch = 0;  // the character, for Edit::character
};

// Insert mode goes off before these edits: every cursor movement, the
// erasures of the line's tail or the whole line, the line feed, finish and
// break.
bool ends_insert(Edit edit);

// A key word from the keyboard service. Key word 0000h is Ctrl-Break; a key
// whose character is 00h (or E0h or F0h on the enhanced keyboard) is an
// extended key known by its scan code. Extended keys that have no use, and
// the character FDh, are discarded: none.
std::optional<EditKey> key_of_word(platform::KeyWord word, bool enhanced);

// A byte of redirected standard input: 00h stands for FEh, and every other
// byte, FDh included, is taken as it is; there are no extended keys.
EditKey key_of_byte(std::uint8_t byte);

}  // namespace vornel::console
