#pragma once

// Texts in test names and failure messages, kept short: a long one is shown
// by its start, its end and its length.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vornel::test_text {

inline std::string short_text(std::string_view text) {
  constexpr std::size_t kShown = 12;
  if (text.size() <= 3 * kShown) return ::testing::PrintToString(std::string(text));
  return ::testing::PrintToString(std::string(text.substr(0, kShown))) + "..." +
         ::testing::PrintToString(std::string(text.substr(text.size() - kShown))) + " (" +
         std::to_string(text.size()) + " bytes)";
}

}  // namespace vornel::test_text
