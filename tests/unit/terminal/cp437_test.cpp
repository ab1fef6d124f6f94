#include "platform/terminal/cp437.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

namespace vornel::platform::terminal {
namespace {

TEST(Cp437, EveryCodeHasAGlyphOfItsOwnAndNoneIsAControlCharacter) {
  std::set<std::string_view> seen;
  // Code 0 stays out of the loop: it gives a space, as 20h does, and would count as a repeat.
  for (int ch = 1; ch < 256; ++ch) {
    const std::string_view glyph = cp437_utf8(static_cast<std::uint8_t>(ch));
    ASSERT_FALSE(glyph.empty()) << ch;
    const auto lead = static_cast<unsigned char>(glyph[0]);
    // The lead byte tells the UTF-8 length: 01h gives U+263A, which is E2 98 BA, so a lead of E0h
    // or more means 3 bytes.
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    EXPECT_EQ(glyph.size(), size) << "code " << ch;
    EXPECT_FALSE(lead < 0x20 || lead == 0x7F) << "code " << ch;
    // C1 controls (U+0080 to U+009F) are C2 80 to C2 9F in UTF-8.
    EXPECT_FALSE(lead == 0xC2 && static_cast<unsigned char>(glyph[1]) < 0xA0) << "code " << ch;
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

}  // namespace
}  // namespace vornel::platform::terminal
