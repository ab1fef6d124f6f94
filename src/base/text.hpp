#pragma once

#include <string>
#include <string_view>

namespace vornel::base {

// A text of the system: a counted string of 8-bit characters of the PC
// character set, 0 to 32,767 characters long.
using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

// A letter a to z in upper case; every other character as it is.
inline constexpr char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first text followed by the second; error 5 "Illegal function call" when
// the two lengths together exceed the longest text.
Text join(std::string_view first, std::string_view second);

}  // namespace vornel::base
