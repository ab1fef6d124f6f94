#pragma once

#include <bit>
#include <cstdint>

#include "fields/wide_product.hpp"

namespace vornel::fields {

// A number in the 80-bit extended format, worked in software so that every
// CPU gives the same bits: a sign, a 15-bit exponent biased by 16383 and a
// 64-bit mantissa whose leading bit is written out. A normal value is
// mantissa × 2^(exponent - 16383 - 63), its mantissa's top bit set; exponent
// 0 holds zero and the denormals, mantissa × 2^-16445; exponent 7FFFh with
// mantissa 8000000000000000h is infinity.
//
// The operations are those the number conversions use, each rounded as the
// x87 FPU rounds at 64-bit precision, to nearest with ties to even: a result
// beyond the largest finite value becomes infinity, and one below the
// smallest normal is rounded once, at the place of the smallest denormal
// (possibly up to the smallest normal, or down to zero). The frequent case,
// normal values with a normal result, is worked inline; the others out of
// line in extended.cpp.
class Extended {
 public:
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kInfiniteExponent = 0x7FFF;

  constexpr Extended() = default;  // +0
  constexpr Extended(std::uint16_t exponent, std::uint64_t mantissa, bool negative = false)
      : mantissa_(mantissa), exponent_(exponent), negative_(negative) {}

  // The integer exactly: 64 bits always fit the mantissa.
  static Extended from_integer(std::uint64_t value) {
    if (value == 0) return {};
    const int shift = std::countl_zero(value);
    return {static_cast<std::uint16_t>(kBias + 63 - shift), value << shift};
  }

  // A finite double exactly, denormals included.
  static Extended from_double(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (exponent == 0) return from_denormal_double(bits);
    return {static_cast<std::uint16_t>(exponent - 1023 + kBias),
            std::uint64_t{1} << 63 | bits << 11, bits >> 63 != 0};
  }

  // Rounded to the nearest double, ties to even: infinity from 2^1024 -
  // 2^970 on, denormals and zero below the smallest normal double.
  double to_double() const {
    const int exponent = exponent_ - kBias + 1023;
    if (exponent < 1 || exponent >= 0x7FF || mantissa_ >> 63 == 0) return double_at_edges();
    // The eleven bits below a double's mantissa decide: adding just under
    // a half of them, a half when the kept part is odd, carries out of them
    // exactly when the value rounds up. The carry is added at the
    // exponent's place, which moves the largest exponent on to infinity.
    const std::uint64_t kept = mantissa_ >> 11;
    const std::uint64_t carry = ((mantissa_ & 0x7FF) + 0x3FF + (kept & 1)) >> 11;
    const std::uint64_t magnitude = (std::uint64_t(exponent - 1) << 52) + kept + carry;
    return std::bit_cast<double>(std::uint64_t{negative_} << 63 | magnitude);
  }

  // A normal value taken apart: the mantissa, its top bit set, and the
  // biased exponent, which a product of normal values may carry beyond the
  // format's range (where the value is not that product).
  struct Normal {
    std::uint64_t mantissa;
    int exponent;

    bool in_range() const { return exponent >= 1 && exponent < kInfiniteExponent; }
  };

  bool is_normal() const { return exponent_ != 0 && mantissa_ >> 63 != 0; }
  // For a normal value.
  Normal normal() const { return {mantissa_, exponent_}; }
  // For a normal value in range.
  Extended(Normal n, bool negative)
      : mantissa_(n.mantissa),
        exponent_(static_cast<std::uint16_t>(n.exponent)),
        negative_(negative) {}

  // The product of two normal values, rounded to 64 bits as if the exponent
  // had no bounds. The product of the mantissas has its top bit at 127 or
  // 126; moved to 127, its high half is the mantissa before rounding and its
  // low half what the rounding looks at. Adding just under a half to the low
  // half, a half when the high half is odd, carries into the high half
  // exactly when the product rounds up. Both placements are rounded, and
  // the one that holds chosen after, so that no shift waits for the top bit.
  static Normal normal_product(Normal a, Normal b) {
    constexpr std::uint64_t kJustUnderAHalf = (std::uint64_t{1} << 63) - 1;
    const Wide p = wide_product(a.mantissa, b.mantissa);
    const std::uint64_t high_moved = p.high << 1 | p.low >> 63;
    const std::uint64_t low_moved = p.low << 1;
    const std::uint64_t as_is = p.high + (p.low + (kJustUnderAHalf + (p.high & 1)) < p.low);
    const std::uint64_t moved =
        high_moved + (low_moved + (kJustUnderAHalf + (high_moved & 1)) < low_moved);
    const bool top_at_127 = p.high >> 63 != 0;
    Normal product{top_at_127 ? as_is : moved, a.exponent + b.exponent - kBias + top_at_127};
    if (product.mantissa == 0) {  // all ones rounded up: the next power of two
      product.mantissa = std::uint64_t{1} << 63;
      ++product.exponent;
    }
    return product;
  }

  // The product of two finite values, rounded.
  friend Extended operator*(Extended a, Extended b) {
    if (a.is_normal() && b.is_normal()) {
      const Normal product = normal_product(a.normal(), b.normal());
      if (product.in_range()) return {product, a.negative_ != b.negative_};
    }
    return product_at_edges(a, b);
  }

  constexpr bool negative() const { return negative_; }
  constexpr std::uint16_t exponent() const { return exponent_; }
  constexpr std::uint64_t mantissa() const { return mantissa_; }

  // The same bits: sign, exponent and mantissa.
  constexpr bool operator==(const Extended&) const = default;

 private:
  static Extended from_denormal_double(std::uint64_t bits);
  double double_at_edges() const;
  // Zero, denormals, and results beyond either end of the normal range.
  static Extended product_at_edges(Extended a, Extended b);

  std::uint64_t mantissa_ = 0;
  std::uint16_t exponent_ = 0;
  bool negative_ = false;
};

}  // namespace vornel::fields
