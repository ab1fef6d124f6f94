#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal/charset.hpp"

namespace vornel::platform::terminal {

// The glyph that the PC shows for a character code of code page 437, as
// UTF-8 text: 01h ☺, 7Fh ⌂, B0h ░, ... Code 00h shows as a blank. No code
// gives a control character.
std::string_view cp437_utf8(std::uint8_t ch);

// A printable ASCII character that stands for the glyph on a terminal that
// cannot show UTF-8: the character itself from 20h to 7Eh, a look-alike
// (letters without their accents, + - | for the box pieces, # for the
// blocks) or ? for the others.
char cp437_ascii(std::uint8_t ch);

// The byte that shows the glyph on a terminal of one byte a character: in
// Latin-1 and Latin-9 the set's own character where the set holds the glyph
// (82h é as E9h; ABh ½ as BDh, in Latin-1 only), otherwise the ASCII
// stand-in. Never a control byte (00h to 1Fh, 7Fh to 9Fh).
char cp437_byte(std::uint8_t ch, Charset charset);

// The Unicode character that a byte is in Latin-9, or in Latin-1 for any
// other set (80h to 9Fh: the C1 controls).
char32_t latin_character(std::uint8_t byte, Charset charset);

// The character code from 80h to FFh whose glyph is the Unicode character
// `glyph`, or none: the reverse of cp437_utf8 over the upper half of the
// code page.
std::optional<std::uint8_t> cp437_upper_code(char32_t glyph);

}  // namespace vornel::platform::terminal
