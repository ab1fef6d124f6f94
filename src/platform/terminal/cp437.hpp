#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

// The character code from 80h to FFh whose glyph is the Unicode character
// `glyph`, or none: the reverse of cp437_utf8 over the upper half of the
// code page.
std::optional<std::uint8_t> cp437_upper_code(char32_t glyph);

}  // namespace vornel::platform::terminal
