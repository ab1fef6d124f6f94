#include "platform/terminal/terminal_canvas.hpp"

#include <algorithm>
#include <string>

#include "platform/terminal/cp437.hpp"
#include "platform/terminal/terminal_sequences.hpp"

namespace vornel::platform::terminal {

namespace {

// Rows down (positive) or up. Line feeds and reverse index are the shortest
// ways for a few rows; the target row is on the terminal, so they never
// scroll it.
std::string vertical_move(int rows) {
  if (rows > 0)
    return rows <= 3 ? std::string(static_cast<std::size_t>(rows), kLineFeed) : cursor_down(rows);
  if (rows == -1) return std::string(kReverseIndex);
  return rows < 0 ? cursor_up(-rows) : std::string();
}

// The shortest move within a row from column `from` (-1: not known) to `to`.
std::string horizontal_move(int from, int to) {
  if (from == to) return {};
  std::string best(1, kCarriageReturn);
  if (to > 0) best += cursor_right(to);
  const auto consider = [&best](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  consider(cursor_to_column(to + 1));
  if (from >= 0 && to > from) consider(cursor_right(to - from));
  if (from >= 0 && to < from) {
    consider(from - to <= 4 ? std::string(static_cast<std::size_t>(from - to), kBackspace)
                            : cursor_left(from - to));
  }
  return best;
}

// A blank on black: what a cell of the PC screen that shows nothing looks
// like.
constexpr Cell kBlankOnBlack = make_cell(' ', 0x00);

}  // namespace

void TerminalCanvas::reset(int rows, int columns, int width, int row, int column, Charset charset) {
  rows_.assign(static_cast<std::size_t>(rows),
               Row{std::vector<Cell>(static_cast<std::size_t>(width), kUnknown), columns > width});
  columns_ = columns;
  width_ = width;
  charset_ = charset;
  at_row_ = row;
  at_column_ = column;
  pen_ = {};
  cursor_visible_ = true;
  cursor_style_ = 0;
  if (cursor_colour_ != kOwnColour) cursor_colour_ = kColourNotKnown;
  first_program_row_ = row;
  last_program_row_ = row;
  shell_columns_ = 0;
  output_.start_over();
}

TerminalCanvas::Row TerminalCanvas::erased_row() const {
  return Row{std::vector<Cell>(static_cast<std::size_t>(width_), kErased), false};
}

// The rows between stay the program's: it has them all from its first on.
void TerminalCanvas::take_row(int row) {
  if (row < 0 || row >= rows()) return;
  if (first_program_row_ > last_program_row_) {
    first_program_row_ = last_program_row_ = row;
    return;
  }
  first_program_row_ = std::min(first_program_row_, row);
  last_program_row_ = std::max(last_program_row_, row);
}

void TerminalCanvas::move_to(int row, int column) {
  output_.send(vertical_move(row - at_row_));
  at_row_ = row;
  const std::string move = horizontal_move(at_column_, column);
  const std::string rewrite = rewrite_to(column);
  output_.send(!rewrite.empty() && rewrite.size() <= move.size() ? rewrite : move);
  at_column_ = column;
}

// A step right over cells that already show right is made by writing them
// again with the pen as it is, where that is possible: none when it is not
// (an unknown or erased cell is no look to write).
std::string TerminalCanvas::rewrite_to(int column) const {
  if (at_column_ < 0 || column <= at_column_ || column > width_) return {};
  std::string bytes;
  for (int c = at_column_; c < column; ++c) {
    const Cell look = rows_[at_row_].cells[c];
    if (look == kUnknown || look == kErased || !pen_.known) return {};
    const Pen want = pen_for(look, pen_);
    if (want.foreground != pen_.foreground || want.background != pen_.background ||
        want.blink != pen_.blink) {
      return {};
    }
    char ascii = 0;
    bytes += glyph(look, ascii);
  }
  return bytes;
}

// The pen that shows `look` when the terminal's pen is `from`. A blank shows
// only its background, so it keeps the pen's foreground and blinking; the
// background is always its own colour, as the terminal's default one may be
// any (black on white in many terminals).
TerminalCanvas::Pen TerminalCanvas::pen_for(Cell look, Pen from) {
  const std::uint8_t attribute = cell_attribute(look);
  Pen want{attribute & 0x0F, attribute >> 4 & 0x07, (attribute & 0x80) != 0, true};
  if (cell_char(look) == ' ' && from.known) {
    want.foreground = from.foreground;
    want.blink = from.blink;
  }
  return want;
}

void TerminalCanvas::set_pen(Cell look) {
  std::string params;
  Pen from = pen_;
  const auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    params += std::to_string(code);
  };
  if (!from.known) {
    add(kSgrAllOff);
    from = Pen{.known = true};
  }
  const Pen want = pen_for(look, from);
  if (want.foreground != from.foreground) add(sgr_foreground(want.foreground));
  if (want.background != from.background) add(sgr_background(want.background));
  if (want.blink != from.blink) add(want.blink ? kSgrBlink : kSgrSteady);
  if (!params.empty()) output_.send(sgr(params));
  pen_ = want;
}

std::string_view TerminalCanvas::glyph(Cell look, char& byte) const {
  const std::uint8_t ch = cell_char(look);
  if (charset_ == Charset::utf8) return cp437_utf8(ch);
  byte = cp437_byte(ch, charset_);
  return {&byte, 1};
}

void TerminalCanvas::draw(int row, int column, Cell look) {
  move_to(row, column);
  set_pen(look);
  char ascii = 0;
  output_.send(glyph(look, ascii));
  rows_[row].cells[column] = look;
  // At the right edge the terminal holds its cursor on the last column until
  // the next character; where it then stands is not known.
  at_column_ = column + 1 < columns_ ? column + 1 : -1;
}

void TerminalCanvas::erase_to_blanks(int row, int column, int count, Cell look) {
  move_to(row, column);
  set_pen(look);
  output_.send(erase_characters(count));
  Row& r = rows_[row];
  std::fill_n(r.cells.begin() + column, count, look);
}

// Erasing and scrolling fill with the pen's background on most terminals:
// the default one, so the new cells look erased.
void TerminalCanvas::background_for_erase() {
  if (!pen_.known) {
    output_.send(kSgrReset);
    pen_ = Pen{.known = true};
  } else if (pen_.background >= 0) {
    output_.send(kSgrDefaultBackground);
    pen_.background = -1;
  }
}

void TerminalCanvas::erase_rest(int row, int column) {
  move_to(row, column);
  background_for_erase();
  output_.send(kEraseToEndOfLine);
  Row& r = rows_[row];
  std::fill(r.cells.begin() + column, r.cells.end(), kErased);
  r.rest_unknown = false;
}

void TerminalCanvas::erase_from(int row) {
  move_to(row, 0);
  background_for_erase();
  output_.send(kEraseToEndOfScreen);
  std::fill(rows_.begin() + row, rows_.end(), erased_row());
}

void TerminalCanvas::scroll_up(int lines) {
  lines = std::min(lines, rows());
  output_.send(vertical_move(rows() - 1 - at_row_));
  at_row_ = rows() - 1;
  background_for_erase();
  output_.send(std::string(static_cast<std::size_t>(lines), kLineFeed));
  at_column_ = -1;
  rows_.erase(rows_.begin(), rows_.begin() + lines);
  rows_.insert(rows_.end(), static_cast<std::size_t>(lines), erased_row());
  first_program_row_ -= lines;
  last_program_row_ -= lines;
  shell_row_ -= lines;
}

void TerminalCanvas::scroll_down(int lines) {
  lines = std::min(lines, rows());
  output_.send(vertical_move(-at_row_));
  at_row_ = 0;
  background_for_erase();
  for (int i = 0; i < lines; ++i) output_.send(kReverseIndex);
  rows_.erase(rows_.end() - lines, rows_.end());
  rows_.insert(rows_.begin(), static_cast<std::size_t>(lines), erased_row());
  first_program_row_ += lines;
  shell_row_ += lines;
  last_program_row_ = std::min(last_program_row_ + lines, rows() - 1);
}

void TerminalCanvas::set_cursor(bool visible, int style, int colour) {
  if (visible != cursor_visible_) output_.send(visible ? kShowCursor : kHideCursor);
  cursor_visible_ = visible;
  if (!visible) return;
  if (style != cursor_style_) {
    output_.send(cursor_shape(style == 0 ? own_cursor_style_ : style));
    cursor_style_ = style;
  }
  if (colours_cursor_ && colour != cursor_colour_) {
    output_.send(cursor_colour(colour));
    cursor_colour_ = colour;
  }
}

// The lowest row that shows something the program drew (anything but blanks
// on black), or -1.
int TerminalCanvas::lowest_row_drawn() const {
  for (int r = rows() - 1; r >= 0; --r) {
    const auto& cells = rows_[r].cells;
    if (std::any_of(cells.begin(), cells.end(),
                    [](Cell c) { return c != kUnknown && c != kErased && c != kBlankOnBlack; })) {
      return r;
    }
  }
  return -1;
}

// Ordinary colours, the cursor visible in the terminal's own shape and
// colour, on the row below the lowest one drawn (or the cursor's, where that
// is lower). A row of the program's that it goes to shows only blanks on
// black; it is erased, so that what the shell writes next stands in its
// default colours.
std::string TerminalCanvas::farewell() const {
  if (!output_.touched()) return {};
  const int target = std::max(lowest_row_drawn() + 1, at_row_);
  std::string s(kSgrReset);
  if (at_column_ != 0) s += kCarriageReturn;
  const int down = target - at_row_;
  if (down > 1) s += cursor_down(down - 1);
  if (down > 0) s += kLineFeed;  // scrolls when the lowest row drawn is the bottom one
  if (target < rows() && program_row(target)) s += kEraseToEndOfLine;
  s += kShowCursor;
  if (cursor_style_ != 0) s += cursor_shape(own_cursor_style_);
  if (cursor_colour_ != kOwnColour) s += kCursorColourReset;
  return s;
}

void TerminalCanvas::bell() {
  output_.send(std::string_view(&kBell, 1));
}

void TerminalCanvas::flush() {
  if (output_.unsent()) output_.flush(farewell());
}

}  // namespace vornel::platform::terminal
