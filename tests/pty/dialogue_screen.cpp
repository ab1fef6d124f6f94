/*
 * Brings a terminal to the message prompt and compares its screen with the rows expected there.
 * The comparison is anchored at the cursor's row, so a screen that has scrolled still matches.
 */
#include "dialogue_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace vornel_pty {

// A failed wait returns from this function only; callers need ASSERT_NO_FATAL_FAILURE to stop too.
void reach_message_prompt(PtyTerminal& term) {
  constexpr std::string_view kNodePrompt = "Enter node # to page: ";
  ASSERT_TRUE(term.settle([&] {
    return term.row_of(kNodePrompt) >= 0 &&
           term.cursor().col == static_cast<int>(kNodePrompt.size());
  })) << term.screen();
  term.type("3\r");
  ASSERT_TRUE(term.settle([&] { return term.row_of("> ") >= 0; })) << term.screen();
}

std::vector<std::string> dialogue_rows(const std::string& typed, int width, bool from_blank_row) {
  std::vector<std::string> rows = {
      "Vornel Version 1.1 by Oxbarrow", "",
      "Enter node # to page: 3",        "Enter your one line message up to 60 characters.",
      "Enter a blank line to abort.",   "> " + typed};
  if (from_blank_row) rows.insert(rows.begin(), "");
  for (std::string& row : rows) row = row.substr(0, static_cast<std::size_t>(width));
  return rows;
}

bool shows_dialogue(const PtyTerminal& term, const std::string& typed, bool from_blank_row) {
  const std::vector<std::string> rows = dialogue_rows(typed, term.columns(), from_blank_row);
  const int prompt = term.cursor().row;
  // Five typed characters put the cursor at column 7; in 80 columns it stays at 79 from 77
  // characters on.
  const int column = std::min(2 + static_cast<int>(typed.size()), term.columns() - 1);
  if (term.cursor().col != column) return false;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // With six rows and the prompt on row 3, the first two fall at -2 and -1, scrolled off, and
    // are skipped.
    const int r = prompt - static_cast<int>(rows.size()) + 1 + i;
    if (r >= 0 && term.row_text(r) != rows[static_cast<std::size_t>(i)]) return false;
  }
  for (int r = prompt + 1; r < term.rows(); ++r) {
    if (!term.row_text(r).empty()) return false;
  }
  return true;
}

}  // namespace vornel_pty
