#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vornel::fields {

// Words of characters in an explicit byte order, the first character in the
// lowest byte, whatever the CPU's own order: copied as they lie in memory,
// then, on a big-endian CPU, with their bytes reversed.

// The bytes of a word in the opposite order.
constexpr std::uint64_t reversed_bytes(std::uint64_t word) {
  word = (word & 0x00FF'00FF'00FF'00FF) << 8 | (word >> 8 & 0x00FF'00FF'00FF'00FF);
  word = (word & 0x0000'FFFF'0000'FFFF) << 16 | (word >> 16 & 0x0000'FFFF'0000'FFFF);
  return word << 32 | word >> 32;
}

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "words are either little-endian or big-endian");

// The bytes of a word type from p on, the first in the lowest byte: a
// whole word copied, so that no part of it waits on a narrower store.
template <typename Word>
inline Word load_little_endian(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<Word>(reversed_bytes(word) >> (64 - 8 * sizeof word));
  }
  return word;
}

// The lowest Count bytes of a word from out on, the lowest first.
template <int Count>
inline void store_little_endian(std::uint64_t word, char* out) {
  static_assert(Count >= 1 && Count <= 8);
  const std::uint64_t in_order =
      std::endian::native == std::endian::little ? word : reversed_bytes(word);
  std::memcpy(out, &in_order, Count);
}

}  // namespace vornel::fields
