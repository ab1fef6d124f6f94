#pragma once

// The paging dialogue as the terminal shows it up to the message prompt.

#include <string>
#include <vector>

#include "pty_terminal.hpp"

namespace vornel_pty {

// The program started in `term` shows its node prompt whole; 3 is typed and
// the message prompt comes.
void reach_message_prompt(PtyTerminal& term);

// The rows of the dialogue from the banner to the message prompt, with the
// message typed so far, each cut at `width`; with the blank row before the
// banner first where `from_blank_row`.
std::vector<std::string> dialogue_rows(const std::string& typed, int width,
                                       bool from_blank_row = false);

// The terminal shows those rows with the message prompt on the cursor's row
// (those of them that are on the terminal), the rows below it blank, and the
// cursor behind the message (or on the last column).
bool shows_dialogue(const PtyTerminal& term, const std::string& typed, bool from_blank_row = false);

}  // namespace vornel_pty
