/*
 * Turns code page 437 codes into what a terminal can show, and terminal characters back into
 * codes. The glyph tables, read through glyph_of, give the Unicode character of a code; the UTF-8
 * texts of all 256 codes are built from them at compile time. For a Latin terminal the same
 * character is looked up in its set, and the ASCII look-alikes answer where the set lacks it. For
 * typed input, latin_character turns a byte into a character and cp437_upper_code finds its code.
 */
#include "platform/terminal/cp437.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace vornel::platform::terminal {

namespace {

// The Unicode characters of the glyphs below 20h.
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// The Unicode characters of the glyphs from 80h on.
constexpr char16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes for the codes outside 20h to 7Eh, in code order: 00h to 1Fh,
// then 7Fh to FFh.
constexpr std::string_view kLowAscii = " oo****.#o#*****><|!PS-|^v><L-^v";
constexpr std::string_view kHighAscii =
    "^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?"
    "?!<>"
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
// One character too few or too many would shift every look-alike behind it; 81h is 7Fh and the 128
// codes from 80h on.
static_assert(kLowAscii.size() == 0x20 && kHighAscii.size() == 0x81);

constexpr char16_t glyph_of(std::uint8_t ch) {
  if (ch < 0x20) return kLowGlyphs[ch];
  if (ch == 0x7F) return 0x2302;
  if (ch >= 0x80) return kHighGlyphs[ch - 0x80];
  return ch;
}

struct Utf8 {
  // Three bytes are enough for a 16-bit code. A full array has no closing zero, so readers must go
  // by the size.
  char bytes[3] = {};
  std::uint8_t size = 0;
};

// Six bits go into each byte after the first: 00E9h becomes C3h A9h, and 2591h becomes E2h 96h
// 91h.
constexpr Utf8 encode(char16_t code) {
  Utf8 u;
  if (code < 0x80) {
    u.bytes[0] = static_cast<char>(code);
    u.size = 1;
  } else if (code < 0x800) {
    u.bytes[0] = static_cast<char>(0xC0 | code >> 6);
    u.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    u.size = 2;
  } else {
    u.bytes[0] = static_cast<char>(0xE0 | code >> 12);
    u.bytes[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    u.size = 3;
  }
  return u;
}

constexpr std::array<Utf8, 256> make_table() {
  std::array<Utf8, 256> table{};
  for (int ch = 0; ch < 256; ++ch) table[ch] = encode(glyph_of(static_cast<std::uint8_t>(ch)));
  return table;
}

// Lives as long as the program, so the views that cp437_utf8 gives into it stay valid.
constexpr std::array<Utf8, 256> kUtf8 = make_table();

// The characters of Latin-9 where Latin-1 has others (¤ ¦ ¨ ´ ¸ ¼ ½ ¾).
constexpr std::pair<std::uint8_t, char16_t> kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

}  // namespace

std::string_view cp437_utf8(std::uint8_t ch) {
  return {kUtf8[ch].bytes, kUtf8[ch].size};
}

char cp437_ascii(std::uint8_t ch) {
  if (ch < 0x20) return kLowAscii[ch];
  if (ch >= 0x7F) return kHighAscii[ch - 0x7F];
  return static_cast<char>(ch);
}

char cp437_byte(std::uint8_t ch, Charset charset) {
  if (charset == Charset::latin1 || charset == Charset::latin9) {
    // The printable characters of both sets are U+00A0 to U+00FF, bar the
    // ones Latin-9 changes.
    const char16_t glyph = glyph_of(ch);
    if (glyph >= 0xA0 && glyph <= 0xFF &&
        latin_character(static_cast<std::uint8_t>(glyph), charset) == glyph) {
      return static_cast<char>(glyph);
    }
  }
  return cp437_ascii(ch);
}

char32_t latin_character(std::uint8_t byte, Charset charset) {
  if (charset == Charset::latin9) {
    for (const auto& [at, character] : kLatin9Changes) {
      if (at == byte) return character;
    }
  }
  // A Latin-1 byte is its own Unicode number.
  return byte;
}

// Only the upper glyphs are searched, so U+00B6, the glyph of 14h, gives none. U+00E9 stands at
// index 2 and gives 82h.
std::optional<std::uint8_t> cp437_upper_code(char32_t glyph) {
  const auto* found = std::find(std::begin(kHighGlyphs), std::end(kHighGlyphs), glyph);
  if (found == std::end(kHighGlyphs)) return std::nullopt;
  return static_cast<std::uint8_t>(0x80 + (found - std::begin(kHighGlyphs)));
}

}  // namespace vornel::platform::terminal
