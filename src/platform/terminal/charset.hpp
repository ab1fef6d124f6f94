#pragma once

namespace vornel::platform::terminal {

// The character set that the terminal shows and sends, as the locale names
// it.
enum class Charset {
  utf8,    // UTF-8: every glyph of the code page shows
  latin1,  // ISO 8859-1, one byte a character
  latin9,  // ISO 8859-15: Latin-1 with the euro sign and seven letters in place of eight signs
  // No character set beyond ASCII (the C locale, or one not known): the
  // glyphs show as ASCII stand-ins, and typed bytes from 80h on are read as
  // UTF-8 where they form it, else as Latin-1.
  ascii,
};

}  // namespace vornel::platform::terminal
