#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen.hpp"

namespace vornel::console {

// The line being edited as the screen shows it: from the place where the
// screen cursor stood when editing began, running on to further rows at the
// right edge (the screen may scroll under it). Every character of the line is
// shown as its glyph.
class LineView {
 public:
  // The line starts at the screen cursor.
  explicit LineView(Screen& screen);

  // Shows the line from index `from` to its end, blanks over the places up to
  // `old_length` that a shorter line no longer covers, and puts the screen
  // cursor on index `cursor`.
  void rewrite(std::string_view line, std::size_t from, std::size_t old_length, std::size_t cursor);

  // Puts the screen cursor on the place of index `index`. When that place is
  // just beyond the right edge where the cursor stands (or below the text
  // area), the character there is written, which makes the row break, and
  // the cursor steps back onto it.
  void place(std::string_view line, std::size_t index);

 private:
  struct Place {
    int row;
    int column;
  };
  Place place_of(std::size_t index) const;
  void anchor_at(std::size_t index);

  Screen& screen_;
  long anchor_;  // place of index 0, counted in cells from the screen's top left
};

}  // namespace vornel::console
