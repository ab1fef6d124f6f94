#include "platform/pc/text_mode_adapter.hpp"

#include <algorithm>

namespace vornel::platform::pc {

TextModeAdapter::TextModeAdapter(std::uint8_t columns, std::uint8_t rows) {
  screen_.shape = kStartShape;
  start_in(colour_text_mode(columns), rows);
}

void TextModeAdapter::use() {
  if (used_) return;
  used_ = true;
  on_first_use();
}

void TextModeAdapter::start_in(VideoMode mode, std::uint8_t rows) {
  screen_.mode = mode;
  screen_.rows = rows;
  screen_.cells.assign(static_cast<std::size_t>(rows) * mode.columns, kBlank);
  screen_.cursor = {0, 0};
}

VideoMode TextModeAdapter::mode() {
  use();
  return screen_.mode;
}

std::uint8_t TextModeAdapter::rows() {
  use();
  return static_cast<std::uint8_t>(screen_.rows);
}

CursorPosition TextModeAdapter::cursor() {
  use();
  return screen_.cursor;
}

CursorShape TextModeAdapter::cursor_shape() {
  use();
  return screen_.shape;
}

std::span<Cell> TextModeAdapter::cells() {
  use();
  return screen_.cells;
}

// The screen keeps its size, which the place it is shown on decides: a mode
// request clears it and puts the cursor home, in the colour text mode of
// that width.
void TextModeAdapter::set_mode(std::uint8_t) {
  use();
  screen_.mode = colour_text_mode(screen_.mode.columns);
  std::fill(screen_.cells.begin(), screen_.cells.end(), kBlank);
  screen_.cursor = {0, 0};
}

// A position off the screen stops at its last row or column.
void TextModeAdapter::set_cursor(CursorPosition at) {
  use();
  screen_.cursor = {
      std::min<std::uint8_t>(at.row, static_cast<std::uint8_t>(screen_.rows - 1)),
      std::min<std::uint8_t>(at.column, static_cast<std::uint8_t>(screen_.mode.columns - 1))};
}

void TextModeAdapter::set_cursor_shape(CursorShape s) {
  use();
  screen_.shape = s;
}

void TextModeAdapter::set_border(std::uint8_t colour) {
  use();
  screen_.border = colour;
}

// A range that runs past the bottom of the screen ends at its last row; one
// that starts below its end does nothing.
void TextModeAdapter::scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) {
  use();
  const int last = std::min<int>(bottom, screen_.rows - 1);
  if (top > last) return;
  on_about_to_scroll(top, last);
  const auto w = static_cast<std::ptrdiff_t>(screen_.mode.columns);
  auto& cells = screen_.cells;
  std::copy(cells.begin() + (top + 1) * w, cells.begin() + (last + 1) * w, cells.begin() + top * w);
  std::fill(cells.begin() + last * w, cells.begin() + (last + 1) * w, make_cell(' ', fill));
  on_scrolled(top, last);
}

// A printable character takes the attribute of the cell it lands on; past
// the right edge the cursor goes on at the start of the next row.
void TextModeAdapter::teletype(std::uint8_t ch) {
  use();
  CursorPosition& at = screen_.cursor;
  switch (ch) {
    case '\r':
      at.column = 0;
      return;
    case '\n':
      line_feed();
      return;
    case 0x07:
      on_bell();
      return;
    case 0x08:
      if (at.column > 0) --at.column;
      return;
    default: {
      Cell& cell =
          screen_.cells[static_cast<std::size_t>(at.row * screen_.mode.columns + at.column)];
      cell = make_cell(ch, cell_attribute(cell));
      if (++at.column >= screen_.mode.columns) {
        at.column = 0;
        line_feed();
      }
    }
  }
}

// On the bottom row the whole screen scrolls and the cursor stays.
void TextModeAdapter::line_feed() {
  if (screen_.cursor.row + 1 >= screen_.rows) {
    scroll_up(0, static_cast<std::uint8_t>(screen_.rows - 1), 0x07);
  } else {
    ++screen_.cursor.row;
  }
}

}  // namespace vornel::platform::pc
