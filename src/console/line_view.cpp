#include "console/line_view.hpp"

#include <algorithm>

namespace vornel::console {

namespace {

// Cells from the screen's top left to the screen cursor. A cursor standing
// beyond the right edge (column width + 1) counts as the first cell of the
// next row.
long cursor_cell(const Screen& screen) {
  return static_cast<long>(screen.row() - 1) * screen.width() + (screen.column() - 1);
}

}  // namespace

LineView::LineView(Screen& screen) : screen_(screen), anchor_(cursor_cell(screen)) {}

void LineView::rewrite(std::string_view line, std::size_t from, std::size_t old_length,
                       std::size_t cursor) {
  place(line, from);
  for (std::size_t i = from; i < line.size(); ++i) {
    screen_.put_on_screen(static_cast<unsigned char>(line[i]), true);
  }
  for (std::size_t i = line.size(); i < old_length; ++i) screen_.put_on_screen(' ', true);
  // Writing across the bottom of the text area scrolls the line up.
  anchor_at(std::max(line.size(), old_length));
  place(line, cursor);
}

void LineView::place(std::string_view line, std::size_t index) {
  Place at = place_of(index);
  const bool beyond_edge =
      screen_.column() == screen_.width() + 1 && screen_.row() == at.row - 1 && at.column == 1;
  if (beyond_edge || at.row > screen_.bottom()) {
    if (!beyond_edge) screen_.place_cursor(at.row - 1, screen_.width() + 1);
    screen_.put_on_screen(index < line.size() ? static_cast<unsigned char>(line[index]) : ' ',
                          true);
    anchor_at(index + 1);
    at = place_of(index);
  }
  if (screen_.row() != at.row || screen_.column() != at.column) {
    screen_.place_cursor(at.row, at.column);
  }
}

LineView::Place LineView::place_of(std::size_t index) const {
  const long cell = anchor_ + static_cast<long>(index);
  const int width = screen_.width();
  return {static_cast<int>(cell / width) + 1, static_cast<int>(cell % width) + 1};
}

// The screen cursor stands on the place of index `index`.
void LineView::anchor_at(std::size_t index) {
  anchor_ = cursor_cell(screen_) - static_cast<long>(index);
}

}  // namespace vornel::console
