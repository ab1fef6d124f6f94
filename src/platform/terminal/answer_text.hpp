#pragma once

#include <optional>
#include <string_view>

namespace vornel::platform::terminal {

// Pieces of the answers that a terminal sends among the typed bytes, read
// from `i` on; `i` moves past what was read.

// A number of up to five digits; none, with `i` unmoved, where no digit is.
inline std::optional<int> number_at(std::string_view bytes, std::size_t& i) {
  const std::size_t start = i;
  int value = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - start < 5) {
    value = value * 10 + (bytes[i++] - '0');
  }
  if (i == start) return std::nullopt;
  return value;
}

// The text itself; false, with `i` unmoved, where it does not stand there.
inline bool text_at(std::string_view bytes, std::size_t& i, std::string_view text) {
  if (bytes.substr(i, text.size()) != text) return false;
  i += text.size();
  return true;
}

}  // namespace vornel::platform::terminal
