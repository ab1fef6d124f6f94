#pragma once

// The x87 FPU as the reference of the software extended type, on the hosts
// where long double is the FPU's 80-bit format (x86-64 and i386): every
// operation of the type is carried out once in software and once by the
// FPU, and the bits compared. Operands come from random bits steered to the
// places where rounding goes wrong: powers of ten, the ends of the exponent
// range and the denormals of both formats, halfway cases. The check in
// x87_check.cpp and the fuzz target extended_vs_x87 use it.

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fields/extended.hpp"
#include "fields/powers_of_ten.hpp"

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VORNEL_HOST_HAS_X87 1
#else
#define VORNEL_HOST_HAS_X87 0
#endif

namespace vornel::fields::x87_reference {

// ---- Operands ----

// Operands of every kind, in canonical encodings (the FPU refuses an
// exponent without the leading bit): zero, denormals, normals; finite.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // A mantissa: random, a few leading bits only (products of those meet
  // exact halves), a run of ones below a random head, or leading zeros
  // (deep denormals; few bits after the leading one of a normal).
  std::uint64_t mantissa() {
    const std::uint64_t r = bits();
    switch (pick(0, 4)) {
      case 0:
        return r << pick(0, 63);
      case 1:
        return r | ~std::uint64_t{0} >> pick(1, 63);
      case 2:
        return r >> pick(0, 63);
      default:
        return r;
    }
  }

  // A value with an exponent (0 to 7FFEh) and a mantissa made canonical.
  static Extended canonical(std::uint16_t exponent, std::uint64_t mantissa, bool negative) {
    constexpr std::uint64_t kLeading = std::uint64_t{1} << 63;
    if (exponent == 0) return {0, mantissa & ~kLeading, negative};
    return {exponent, mantissa | kLeading, negative};
  }

  // An exponent anywhere, or near one of the ends, or near 1, or a table's
  // power of ten.
  Extended value() {
    const bool negative = pick(0, 3) == 0;
    switch (pick(0, 5)) {
      case 0:
        return canonical(static_cast<std::uint16_t>(pick(0, 70)), mantissa(), negative);
      case 1:
        return canonical(static_cast<std::uint16_t>(pick(0x7FFE - 70, 0x7FFE)), mantissa(),
                         negative);
      case 2:
        return canonical(
            static_cast<std::uint16_t>(pick(Extended::kBias - 70, Extended::kBias + 70)),
            mantissa(), negative);
      case 3: {
        const Extended p = power_of_ten();
        return {p.exponent(), p.mantissa(), negative};
      }
      default:
        return canonical(static_cast<std::uint16_t>(pick(0, 0x7FFE)), mantissa(), negative);
    }
  }

  // A second factor for a: often one that puts the product at the edge of
  // the denormals or of overflow.
  Extended factor_for(Extended a) {
    if (pick(0, 2) != 0) return value();
    const int target = pick(0, 1) == 0 ? pick(-66, 2) : pick(0x7FFE - 2, 0x7FFE + 2);
    const int exponent = target - a.exponent() + Extended::kBias;
    const int clamped = exponent < 1 ? 1 : exponent > 0x7FFE ? 0x7FFE : exponent;
    return canonical(static_cast<std::uint16_t>(clamped), mantissa(), pick(0, 1) == 0);
  }

  // A value for rounding to double: near the overflow boundary, through the
  // double denormals, or anywhere; its low eleven bits often a half or next
  // to one.
  Extended for_double() {
    constexpr int kSmallestNormalDouble = Extended::kBias - 1022;
    constexpr int kLargestDouble = Extended::kBias + 1023;
    int exponent;
    switch (pick(0, 3)) {
      case 0:
        exponent = pick(kSmallestNormalDouble - 66, kSmallestNormalDouble + 1);
        break;
      case 1:
        exponent = pick(kLargestDouble - 1, kLargestDouble + 1);
        break;
      default:
        return value();
    }
    std::uint64_t m = mantissa();
    if (pick(0, 1) == 0) m = (m & ~std::uint64_t{0x7FF}) | (0x400 + pick(-1, 1));
    return canonical(static_cast<std::uint16_t>(exponent), m, pick(0, 1) == 0);
  }

  // A finite double: any bits, or a denormal.
  double finite_double() {
    for (;;) {
      std::uint64_t b = bits();
      if (pick(0, 3) == 0) b &= 0x800F'FFFF'FFFF'FFFF;  // a denormal or zero
      if ((b >> 52 & 0x7FF) != 0x7FF) return std::bit_cast<double>(b);
    }
  }

  // An integer of any width.
  std::uint64_t integer() { return bits() >> pick(0, 64 - 1); }

 private:
  Extended power_of_ten() {
    const int which = pick(0, 2);
    if (which == 2) {
      return kPrintingPowersOfTen[static_cast<std::size_t>(
          pick(0, static_cast<int>(kPrintingPowersOfTen.size()) - 1))];
    }
    const PowerOfTenTable& t = which == 0 ? kPositivePowersOfTen : kNegativePowersOfTen;
    switch (pick(0, 2)) {
      case 0:
        return t.units[static_cast<std::size_t>(pick(0, 7))];
      case 1:
        return t.eights[static_cast<std::size_t>(pick(0, 7))];
      default:
        return t.sixty_fours[static_cast<std::size_t>(pick(0, 5))];
    }
  }

  std::mt19937_64 random_;
};

// ---- Comparing ----

struct Tally {
  std::uint64_t operations = 0;
  std::uint64_t differences = 0;
  std::vector<std::string> examples;
};

inline std::string shown(Extended x) {
  char text[48];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", x.negative() ? '-' : '+', x.exponent(),
                static_cast<unsigned long long>(x.mantissa()));
  return text;
}

inline std::string shown(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Counts one operation; a difference is described only when it occurs.
template <typename Describe>
void count(Tally& tally, bool same, Describe describe) {
  ++tally.operations;
  if (same) return;
  ++tally.differences;
  if (tally.examples.size() < 10) tally.examples.push_back(describe());
}

#if VORNEL_HOST_HAS_X87

// The FPU's format in memory: the mantissa, then sign and exponent, low
// byte first (x86 is little-endian).
inline long double as_long_double(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t mantissa = x.mantissa();
  const auto sign_and_exponent =
      static_cast<std::uint16_t>(x.exponent() | (x.negative() ? 0x8000 : 0));
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &sign_and_exponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline Extended from_long_double(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof bytes);
  std::uint64_t mantissa;
  std::uint16_t sign_and_exponent;
  std::memcpy(&mantissa, bytes, 8);
  std::memcpy(&sign_and_exponent, bytes + 8, 2);
  return {static_cast<std::uint16_t>(sign_and_exponent & 0x7FFF), mantissa,
          (sign_and_exponent & 0x8000) != 0};
}

inline bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline void compare_product(Extended a, Extended b, Tally& tally) {
  const Extended ours = a * b;
  const Extended fpu = from_long_double(as_long_double(a) * as_long_double(b));
  count(tally, ours == fpu, [&] {
    return shown(a) + " * " + shown(b) + ": " + shown(ours) + " against the FPU's " + shown(fpu);
  });
}

inline void compare_to_double(Extended x, Tally& tally) {
  const double ours = x.to_double();
  const auto fpu = static_cast<double>(as_long_double(x));
  count(tally, same_bits(ours, fpu), [&] {
    return "to double " + shown(x) + ": " + shown(ours) + " against the FPU's " + shown(fpu);
  });
}

inline void compare_from_double(double d, Tally& tally) {
  const Extended ours = Extended::from_double(d);
  const Extended fpu = from_long_double(static_cast<long double>(d));
  count(tally, ours == fpu, [&] {
    return "from double " + shown(d) + ": " + shown(ours) + " against the FPU's " + shown(fpu);
  });
}

inline void compare_from_integer(std::uint64_t n, Tally& tally) {
  const Extended ours = Extended::from_integer(n);
  const Extended fpu = from_long_double(static_cast<long double>(n));
  count(tally, ours == fpu, [&] {
    return "from integer " + std::to_string(n) + ": " + shown(ours) + " against the FPU's " +
           shown(fpu);
  });
}

// One operation of each kind on fresh operands; the product twice as often,
// as it has the most ways to go wrong.
inline void compare_round(Operands& operands, Tally& tally) {
  const Extended a = operands.value();
  compare_product(a, operands.factor_for(a), tally);
  compare_product(operands.value(), operands.value(), tally);
  compare_to_double(operands.for_double(), tally);
  compare_from_double(operands.finite_double(), tally);
  compare_from_integer(operands.integer(), tally);
}

#endif

}  // namespace vornel::fields::x87_reference
