#pragma once

#include <cstdint>

namespace vornel::fields {

// A 128-bit unsigned value as two 64-bit halves.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool operator==(const Wide&) const = default;
};

// a × b in full, from four 32-bit partial products: the form every compiler
// and every CPU can run.
constexpr Wide portable_product(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xFFFF'FFFF;
  const std::uint64_t a_low = a & kLow32, a_high = a >> 32;
  const std::uint64_t b_low = b & kLow32, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high;
  // The middle column: its sum takes at most 34 bits, so it cannot wrap.
  const std::uint64_t middle = (low_low >> 32) + (high_low & kLow32) + (low_high & kLow32);
  return {a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
          (middle << 32) | (low_low & kLow32)};
}

// a × b in full: one multiplication where the compiler has a 128-bit type,
// the portable form elsewhere. Both give the same halves.
constexpr Wide wide_product(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return portable_product(a, b);
#endif
}

}  // namespace vornel::fields
