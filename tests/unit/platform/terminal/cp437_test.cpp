#include "platform/terminal/cp437.hpp"
#include "support/charset_print.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

namespace vornel::platform::terminal {
namespace {

// The sweep starts at 1 because code 0 shows as a blank, the glyph that 20h already has, and would
// break the uniqueness check.
TEST(Cp437, EveryCodeHasAGlyphOfItsOwnAndNoneIsAControlCharacter) {
  std::set<std::string_view> seen;
  for (int ch = 1; ch < 256; ++ch) {
    const std::string_view glyph = cp437_utf8(static_cast<std::uint8_t>(ch));
    // This has to stop the test, since the next line reads the first byte of the glyph.
    ASSERT_FALSE(glyph.empty()) << ch;
    const auto lead = static_cast<unsigned char>(glyph[0]);
    // The lead byte fixes the length: C3h of e acute gives 2, E2h of U+263A gives 3. A four-byte
    // character would also be expected to have 3, and so fails.
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    EXPECT_EQ(glyph.size(), size) << "code " << ch;
    EXPECT_FALSE(lead < 0x20 || lead == 0x7F) << "code " << ch;
    // C1 controls (U+0080 to U+009F) are C2 80 to C2 9F in UTF-8.
    EXPECT_FALSE(lead == 0xC2 && static_cast<unsigned char>(glyph[1]) < 0xA0) << "code " << ch;
    // The set holds views, not copies, so the text behind each glyph must stay valid until the
    // loop ends.
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << ch << " repeats a glyph";
    const char ascii = cp437_ascii(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << "code " << ch;
  }
  EXPECT_EQ(cp437_utf8(0x00), " ");
  EXPECT_EQ(cp437_utf8(0x01), "\u263A");
  EXPECT_EQ(cp437_utf8(0x7F), "\u2302");
  EXPECT_EQ(cp437_utf8(0x82), "\u00E9");
  EXPECT_EQ(cp437_utf8(0xB0), "\u2591");
  EXPECT_EQ(cp437_utf8(0xC9), "\u2554");
  EXPECT_EQ(cp437_utf8(0xE0), "\u03B1");
  EXPECT_EQ(cp437_utf8(0xFE), "\u25A0");
  EXPECT_EQ(cp437_ascii(0x82), 'e');
  EXPECT_EQ(cp437_ascii(0xC4), '-');
}

struct ByteCase {
  std::uint8_t ch;
  Charset charset;
  char byte;
};

class Cp437Bytes : public ::testing::TestWithParam<ByteCase> {};

// The code is printed as a number, because a std::uint8_t would go out as a raw character.
void PrintTo(const ByteCase& c, std::ostream* out) {
  *out << "code " << int{c.ch} << " " << ::testing::PrintToString(c.charset);
}

TEST_P(Cp437Bytes, ShowTheGlyphInTheSetOrItsStandIn) {
  EXPECT_EQ(cp437_byte(GetParam().ch, GetParam().charset), GetParam().byte)
      << "code " << static_cast<int>(GetParam().ch);
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, Cp437Bytes,
    ::testing::Values(ByteCase{0x82, Charset::latin1, '\xE9'},  // e acute
                      ByteCase{0xAB, Charset::latin1, '\xBD'},  // one half
                      ByteCase{0xAC, Charset::latin1, '\xBC'},  // one quarter
                      ByteCase{0x9B, Charset::latin1, '\xA2'},  // cent
                      ByteCase{0x14, Charset::latin1, '\xB6'},  // pilcrow, below 20h
                      ByteCase{0xFF, Charset::latin1, '\xA0'},  // no-break space
                      ByteCase{0x82, Charset::latin9, '\xE9'},
                      ByteCase{0xAB, Charset::latin9, cp437_ascii(0xAB)},  // no half in Latin-9
                      ByteCase{0xAC, Charset::latin9, cp437_ascii(0xAC)},
                      ByteCase{0xB0, Charset::latin1, '#'},  // light shade
                      ByteCase{0x9E, Charset::latin1, 'P'},  // peseta
                      ByteCase{0x01, Charset::latin1, 'o'},  // smiling face
                      ByteCase{0x7F, Charset::latin9, '^'},  // house
                      ByteCase{0x00, Charset::latin1, ' '}, ByteCase{'A', Charset::latin1, 'A'},
                      ByteCase{0x82, Charset::ascii, 'e'}));

// In both sets every code shows as a printable byte, and a byte from A0h on
// is read back as the code it shows.
TEST(Cp437, EightBitBytesAreNeverControlsAndReadBackAsTheirCode) {
  for (const Charset charset : {Charset::latin1, Charset::latin9}) {
    for (int ch = 0; ch < 256; ++ch) {
      // Without the cast, a byte such as E9h would be negative where char is signed, and the range
      // checks would fail.
      const auto byte =
          static_cast<unsigned char>(cp437_byte(static_cast<std::uint8_t>(ch), charset));
      EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << "code " << ch;
      // Codes below 80h are left out: 14h shows as B6h, but the pilcrow has no code in the upper
      // half to return to.
      if (byte >= 0xA0 && ch >= 0x80) {
        EXPECT_EQ(cp437_upper_code(latin_character(byte, charset)), ch) << "code " << ch;
      }
    }
  }
}

TEST(Cp437, LatinNineDiffersFromLatinOneInEightPlaces) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const bool changed = byte == 0xA4 || byte == 0xA6 || byte == 0xA8 || byte == 0xB4 ||
                         byte == 0xB8 || byte == 0xBC || byte == 0xBD || byte == 0xBE;
    EXPECT_EQ(latin_character(b, Charset::latin1), static_cast<char32_t>(byte));
    // Comparing with the flag checks both directions: the listed bytes must differ and all others
    // must stay the same.
    EXPECT_EQ(latin_character(b, Charset::latin9) != static_cast<char32_t>(byte), changed) << byte;
  }
  EXPECT_EQ(latin_character(0xA4, Charset::latin9), U'\u20AC');
  EXPECT_EQ(latin_character(0xBD, Charset::latin9), U'\u0153');
}

}  // namespace
}  // namespace vornel::platform::terminal
