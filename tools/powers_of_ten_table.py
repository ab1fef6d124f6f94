#!/usr/bin/env python3
"""Prints the extended-precision power-of-ten tables of src/fields/powers_of_ten.hpp.

Each entry is a power of ten rounded to a 64-bit mantissa (round to nearest,
ties to even) with exact rational arithmetic, and written as the biased
exponent and the mantissa of the 80-bit extended format, which the software
type takes as they are:
  - the scaling tables: 10^(d * 8^g) and 10^-(d * 8^g) for the octal digits
    d = 0 to 7 at the positions g = 0, 1 and 0 to 5 at g = 2;
  - the printing table: 10^-39 to 10^44.
"""
from fractions import Fraction

BIAS = 16383
ROWS = [("units", 1, 7), ("eights", 8, 7), ("sixty_fours", 64, 5)]
LOWEST_PRINTING_POWER = -39
HIGHEST_PRINTING_POWER = 44


def extended_entry(x: Fraction) -> str:
    shift = x.numerator.bit_length() - x.denominator.bit_length() - 64
    while True:
        scaled = x / Fraction(2) ** shift
        if scaled < 2**63:
            shift -= 1
        elif scaled >= 2**64:
            shift += 1
        else:
            break
    mantissa, rest = divmod(scaled.numerator, scaled.denominator)
    rest = Fraction(rest, scaled.denominator)
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and mantissa % 2):
        mantissa += 1
    if mantissa == 2**64:
        mantissa, shift = 2**63, shift + 1
    # x = mantissa * 2^shift = mantissa * 2^(exponent - BIAS - 63)
    return f"{{0x{shift + 63 + BIAS:04X}, 0x{mantissa:016X}}}"


def scaling_table(name: str, sign: int) -> str:
    lines = [f"inline constexpr PowerOfTenTable {name}{{"]
    for row, step, count in ROWS:
        lines.append(f"    .{row} = {{{{")
        for d in range(0, count + 1):
            k = d * step
            value = Fraction(10) ** (sign * k)
            lines.append(f"        {extended_entry(value)},  // 1e{sign * k}")
        lines.append("    }},")
    lines.append("};")
    return "\n".join(lines)


def printing_table() -> str:
    count = HIGHEST_PRINTING_POWER - LOWEST_PRINTING_POWER + 1
    lines = [f"inline constexpr std::array<Extended, {count}> kPrintingPowersOfTen{{{{"]
    for k in range(LOWEST_PRINTING_POWER, HIGHEST_PRINTING_POWER + 1):
        lines.append(f"    {extended_entry(Fraction(10) ** k)},  // 1e{k}")
    lines.append("}};")
    return "\n".join(lines)


print(scaling_table("kPositivePowersOfTen", 1))
print()
print(scaling_table("kNegativePowersOfTen", -1))
print()
print(printing_table())
