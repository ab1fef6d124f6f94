/*
 * Checks that byte reversal covers a full 64-bit word and that loads and stores keep the first
 * character in the lowest byte.
 */
#include "fields/byte_order.hpp"

#include <cstdint>

#include <gtest/gtest.h>

namespace vornel::fields {
namespace {

TEST(ByteOrder, ReversesTheBytesOfAWord) {
  EXPECT_EQ(reversed_bytes(0x0102'0304'0506'0708), 0x0807'0605'0403'0201u);
  // The argument counts as 64 bits wide, so its seven zero bytes move too and FF ends at the top.
  EXPECT_EQ(reversed_bytes(0xFF), 0xFF00'0000'0000'0000u);
}

TEST(ByteOrder, LoadsTheFirstCharacterIntoTheLowestByte) {
  const char text[] = "12345678\x80";
  EXPECT_EQ(load_little_endian<std::uint64_t>(text), 0x3837'3635'3433'3231u);
  EXPECT_EQ(load_little_endian<std::uint32_t>(text + 4), 0x3837'3635u);
  EXPECT_EQ(load_little_endian<std::uint32_t>(text + 5), 0x8038'3736u);  // bytes above 7Fh too
}

TEST(ByteOrder, StoresTheLowestByteFirstAndNoMore) {
  // Eight x's and a terminator: the two left after the six-byte store show that nothing was
  // written beyond it.
  char out[9] = "xxxxxxxx";
  store_little_endian<6>(0x3837'3635'3433'3231, out);
  EXPECT_STREQ(out, "123456xx");
  store_little_endian<8>(0x3837'3635'3433'3231, out);
  EXPECT_STREQ(out, "12345678");
}

}  // namespace
}  // namespace vornel::fields
