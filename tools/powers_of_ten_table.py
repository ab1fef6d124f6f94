#!/usr/bin/env python3
"""Prints the extended-precision power-of-ten tables of src/fields/powers_of_ten.hpp.

Each entry is 10^(d * 8^g) or 10^-(d * 8^g), rounded to a 64-bit mantissa
(round to nearest, ties to even) with exact rational arithmetic, and written as
a hexadecimal long double literal that the compiler takes without rounding.
"""
from fractions import Fraction

ROWS = [("units", 1, 7), ("eights", 8, 7), ("sixty_fours", 64, 5)]


def extended_literal(x: Fraction) -> str:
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
    digits = f"{mantissa:016x}"
    return f"0x{digits[0]}.{digits[1:]}p{shift + 60:+d}L"


def table(name: str, sign: int) -> str:
    lines = [f"inline constexpr PowerOfTenTable {name}{{"]
    for row, step, count in ROWS:
        lines.append(f"    .{row} = {{")
        for d in range(1, count + 1):
            k = d * step
            value = Fraction(10) ** (sign * k)
            lines.append(f"        {extended_literal(value)},  // 1e{sign * k}")
        lines.append("    },")
    lines.append("};")
    return "\n".join(lines)


print(table("kPositivePowersOfTen", 1))
print()
print(table("kNegativePowersOfTen", -1))
