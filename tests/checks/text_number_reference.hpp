#pragma once

// The exact reference of the decimal conversion: the extended-precision
// steps (the table factors for the octal digits of the exponent, each
// product rounded to a 64-bit mantissa, then one rounding to double) carried
// out with exact integers. The checks and the fuzz target of the conversion
// hold the conversion to it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "fields/extended.hpp"
#include "fields/powers_of_ten.hpp"
#include "fields/wide_product.hpp"

namespace vornel::fields::text_number_reference {

// ---- Exact integers, just enough to compare powers of ten with binary values ----

class Natural {
 public:
  explicit Natural(std::uint64_t v = 0) {
    for (; v != 0; v >>= 32) limbs_.push_back(static_cast<std::uint32_t>(v));
  }

  static Natural power_of_ten(int k) {
    Natural n(1);
    for (int i = 0; i < k; ++i) n = n * Natural(10);
    return n;
  }

  friend Natural operator*(const Natural& a, const Natural& b) {
    Natural product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t t =
            std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j] + carry;
        product.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.trim();
    return product;
  }

  friend Natural operator+(const Natural& a, const Natural& b) {
    Natural sum;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()); ++i) {
      carry += std::uint64_t{a.limb(i)} + b.limb(i);
      sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
    sum.trim();
    return sum;
  }

  Natural shifted_right(int bits) const {
    Natural r;
    const std::size_t skip = static_cast<std::size_t>(bits / 32);
    const int s = bits % 32;
    for (std::size_t i = skip; i < limbs_.size(); ++i) {
      const std::uint64_t pair = limb(i) | std::uint64_t{limb(i + 1)} << 32;
      r.limbs_.push_back(static_cast<std::uint32_t>(pair >> s));
    }
    r.trim();
    return r;
  }

  // The value, which must fit 64 bits.
  std::uint64_t value() const { return limb(0) | std::uint64_t{limb(1)} << 32; }

  Natural shifted_left(int bits) const {
    Natural r;
    r.limbs_.assign(bits / 32, 0);
    std::uint32_t carry = 0;
    const int s = bits % 32;
    for (std::uint32_t limb : limbs_) {
      r.limbs_.push_back(s == 0 ? limb : (limb << s) | carry);
      carry = s == 0 ? 0 : limb >> (32 - s);
    }
    r.limbs_.push_back(carry);
    r.trim();
    return r;
  }

  friend std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
  }
  friend bool operator==(const Natural& a, const Natural& b) = default;

 private:
  std::uint32_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// ---- Extended values as integers: mantissa * 2^exponent ----

struct Binary {
  std::uint64_t mantissa = 0;  // bit 63 set unless the value is 0
  int exponent = 0;
  bool operator==(const Binary&) const = default;
};

// A positive normal extended value: its 64-bit mantissa with the explicit
// leading bit, and its exponent without the bias of 16383.
inline Binary bits_of(Extended x) {
  return {x.mantissa(), x.exponent() - 16383 - 63};
}

inline Binary exact(std::uint64_t m) {
  const int shift = std::countl_zero(m);
  return {m << shift, -shift};
}

// The product rounded to a 64-bit mantissa, to nearest even. The full
// product comes from 32-bit pieces, on every host.
inline Binary multiply(Binary a, Binary b) {
  const Wide product = portable_product(a.mantissa, b.mantissa);
  const int drop = product.high >> 63 != 0 ? 64 : 63;
  std::uint64_t m = drop == 64 ? product.high : product.high << 1 | product.low >> 63;
  const std::uint64_t rest = drop == 64 ? product.low : product.low & ~(std::uint64_t{1} << 63);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  int exponent = a.exponent + b.exponent + drop;
  if (rest > half || (rest == half && (m & 1) != 0)) {
    if (++m == 0) {
      m = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {m, exponent};
}

// The value rounded to a double, to nearest even, denormals included; no
// value when it rounds beyond the largest double.
inline std::optional<double> to_double(Binary x) {
  const int top = x.exponent + 63;  // x lies in [2^top, 2^(top + 1))
  const int quantum = std::max(top - 52, -1074);
  const int drop = quantum - x.exponent;  // 11 for a normal result, more for a denormal
  if (drop > 64) return 0.0;
  std::uint64_t q = drop == 64 ? 0 : x.mantissa >> drop;
  const std::uint64_t rest =
      drop == 64 ? x.mantissa : x.mantissa & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  if (std::ldexp(static_cast<double>(q), quantum) > std::numeric_limits<double>::max()) {
    return std::nullopt;
  }
  return std::ldexp(static_cast<double>(q), quantum);
}

// M * 10^e through the table factors for the nonzero octal digits of e, each
// product rounded with integers.
inline Binary reference_scale(std::uint64_t m, int e) {
  const PowerOfTenTable& t = e < 0 ? kNegativePowersOfTen : kPositivePowersOfTen;
  const std::array<const Extended*, 3> rows = {t.units.data(), t.eights.data(),
                                               t.sixty_fours.data()};
  Binary x = exact(m);
  int rest = std::abs(e);
  for (int g = 0; rest != 0; ++g, rest /= 8) {
    if (rest % 8 != 0) x = multiply(x, bits_of(rows[g][rest % 8]));
  }
  return x;
}

}  // namespace vornel::fields::text_number_reference
