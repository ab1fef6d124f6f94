#pragma once

#include <span>
#include <string_view>

#include "base/text.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"

namespace vornel::console {

// The two kinds of keyboard entry.
class Entry {
 public:
  Entry(Screen& screen, LineEditor& editor) : screen_(screen), editor_(editor) {}

  // Shows the prompt as it is, reads a line and cuts one text field for each
  // target; a line that does not fit the targets is answered with "Redo from
  // start" and asked for again. The targets change only for an accepted line.
  void prompted_entry(std::string_view prompt, std::span<base::Text* const> targets);

  // Shows the prompt, reads a line and puts the whole line into target.
  void line_entry(std::string_view prompt, base::Text& target);

 private:
  base::Text read_entry_line(std::string_view prompt);

  Screen& screen_;
  LineEditor& editor_;
};

}  // namespace vornel::console
