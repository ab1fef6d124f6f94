#include "fields/extended.hpp"

#include <bit>
#include <cstdint>

#include "fields/wide_product.hpp"

namespace vornel::fields {
namespace {

constexpr int kMantissaBits = 64;
constexpr int kDoubleMantissaBits = 53;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleInfiniteExponent = 0x7FF;
constexpr std::uint64_t kLeading = std::uint64_t{1} << 63;

// A nonzero value as mantissa × 2^power, the mantissa's top bit set.
struct Normalized {
  std::uint64_t mantissa;
  int power;
};

// Denormals stand at the power of exponent 1, their mantissa shifted up.
Normalized normalized(std::uint64_t mantissa, int exponent) {
  const int shift = std::countl_zero(mantissa);
  const int effective_exponent = exponent == 0 ? 1 : exponent;
  return {mantissa << shift, effective_exponent - Extended::kBias - (kMantissaBits - 1) - shift};
}

// Bit `position` of a wide value; 0 from bit 128 on.
bool bit_at(Wide w, int position) {
  if (position >= 128) return false;
  return ((position >= 64 ? w.high >> (position - 64) : w.low >> position) & 1) != 0;
}

// Whether any bit below `position` is set.
bool any_below(Wide w, int position) {
  if (position <= 0) return false;
  if (position < 64) return (w.low & ((std::uint64_t{1} << position) - 1)) != 0;
  if (position >= 128) return w.high != 0 || w.low != 0;
  return w.low != 0 || (w.high & ((std::uint64_t{1} << (position - 64)) - 1)) != 0;
}

// The bits from `position` up, as many as fit 64 bits.
std::uint64_t bits_from(Wide w, int position) {
  if (position >= 128) return 0;
  if (position >= 64) return w.high >> (position - 64);
  if (position == 0) return w.low;
  return w.high << (64 - position) | w.low >> position;
}

// A value rounded to a binary format: the mantissa, with its leading bit,
// and the biased exponent, 0 for a denormal or zero; an exponent at or above
// the format's infinite exponent means the value is beyond its range.
struct Rounded {
  std::uint64_t mantissa;
  int exponent;
};

// w × 2^power (w nonzero) rounded to nearest even at `precision` bits, for
// a format with biased exponents from 1 on and denormals below: those are
// rounded once, at the place of the smallest denormal.
Rounded round_to_format(Wide w, int power, int precision, int bias) {
  const int top = w.high != 0 ? 127 - std::countl_zero(w.high) : 63 - std::countl_zero(w.low);
  int exponent = top + power + bias;
  int drop = top - (precision - 1);
  if (exponent < 1) {
    drop += 1 - exponent;
    exponent = 0;
  }
  if (drop > 129) drop = 129;  // all bits lie below half the smallest denormal
  std::uint64_t mantissa = bits_from(w, drop);
  const bool half_or_more = bit_at(w, drop - 1);
  if (half_or_more && (any_below(w, drop - 1) || (mantissa & 1) != 0)) {
    const std::uint64_t leading = std::uint64_t{1} << (precision - 1);
    ++mantissa;
    if (exponent == 0) {
      if (mantissa == leading) exponent = 1;  // up to the smallest normal
    } else if (mantissa == leading << 1) {    // wraps to 0 at 64 bits
      mantissa = leading;
      ++exponent;
    }
  }
  return {mantissa, exponent};
}

}  // namespace

Extended Extended::from_denormal_double(std::uint64_t bits) {
  const bool negative = bits >> 63 != 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (fraction == 0) return {0, 0, negative};
  // fraction × 2^-1074
  const int shift = std::countl_zero(fraction);
  return {static_cast<std::uint16_t>(kBias + 63 - 1074 - shift), fraction << shift, negative};
}

double Extended::double_at_edges() const {
  constexpr int kFractionBits = kDoubleMantissaBits - 1;
  const std::uint64_t sign = std::uint64_t{negative_} << 63;
  if (mantissa_ == 0) return std::bit_cast<double>(sign);
  const Normalized n = normalized(mantissa_, exponent_);
  const Rounded r = round_to_format({0, n.mantissa}, n.power, kDoubleMantissaBits, kDoubleBias);
  const std::uint64_t magnitude =
      r.exponent >= kDoubleInfiniteExponent
          ? std::uint64_t{kDoubleInfiniteExponent} << kFractionBits
          : std::uint64_t(r.exponent) << kFractionBits |
                (r.mantissa & ((std::uint64_t{1} << kFractionBits) - 1));
  return std::bit_cast<double>(sign | magnitude);
}

Extended Extended::product_at_edges(Extended a, Extended b) {
  const bool negative = a.negative_ != b.negative_;
  if (a.mantissa_ == 0 || b.mantissa_ == 0) return {0, 0, negative};
  const Normalized x = normalized(a.mantissa_, a.exponent_);
  const Normalized y = normalized(b.mantissa_, b.exponent_);
  const Rounded r = round_to_format(wide_product(x.mantissa, y.mantissa), x.power + y.power,
                                    kMantissaBits, kBias);
  if (r.exponent >= kInfiniteExponent) return {kInfiniteExponent, kLeading, negative};
  return {static_cast<std::uint16_t>(r.exponent), r.mantissa, negative};
}

}  // namespace vornel::fields
