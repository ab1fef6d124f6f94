#include "platform/terminal/plain_terminal.hpp"

#include <algorithm>

#include "platform/terminal/cp437.hpp"
#include "platform/terminal/terminal_sequences.hpp"

namespace vornel::platform::terminal {

void PlainTerminal::reset(int row, int width, int columns, Charset charset) {
  row_ = row;
  shown_.clear();
  column_ = -1;
  width_ = width;
  columns_ = columns;
  charset_ = charset;
  output_.start_over();
}

void PlainTerminal::show(const pc::TextScreen& screen) {
  const int row = screen.cursor.row;
  if (row < row_) {
    new_line();
    row_ = row;
  }
  down_to(screen, row);
  move_to(screen, std::min(static_cast<int>(screen.cursor.column), width_ - 1));
}

void PlainTerminal::before_scroll(const pc::TextScreen& screen) {
  if (row_ <= 0) down_to(screen, 0);
}

// The line shows its row as it stands, then each row below it down to `row`
// in turn.
void PlainTerminal::down_to(const pc::TextScreen& screen, int row) {
  for (;;) {
    if (row_ >= 0) update(screen);
    if (row_ >= row) return;
    new_line();
    ++row_;
  }
}

// The characters from the first that differs to the last that differs are
// written again.
void PlainTerminal::update(const pc::TextScreen& screen) {
  int tail = width_;
  while (tail > 0 && wanted(screen, tail - 1) == ' ') --tail;
  const int end = std::max(tail, static_cast<int>(shown_.size()));
  int first = 0;
  while (first < end && shown(first) == wanted(screen, first)) ++first;
  if (first == end) return;
  int last = end;
  while (shown(last - 1) == wanted(screen, last - 1)) --last;
  move_to(screen, first);
  write(screen, first, last);
}

// The shortest way to `column` over a line that shows its row as it stands
// up to there: BS to go left, the characters written again to go right, or
// CR and the characters from the start.
void PlainTerminal::move_to(const pc::TextScreen& screen, int column) {
  if (column_ == column) return;
  std::string best = kCarriageReturn + text(screen, 0, column);
  const auto consider = [&best](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  if (column_ >= 0 && column_ < column) consider(text(screen, column_, column));
  if (column_ > column)
    consider(std::string(static_cast<std::size_t>(column_ - column), kBackspace));
  output_.send(best);
  // Past its end the line held nothing, which looks as the blanks written.
  if (static_cast<int>(shown_.size()) < column)
    shown_.resize(static_cast<std::size_t>(column), ' ');
  column_ = column;
}

void PlainTerminal::write(const pc::TextScreen& screen, int from, int to) {
  output_.send(text(screen, from, to));
  if (static_cast<int>(shown_.size()) < to) shown_.resize(static_cast<std::size_t>(to), ' ');
  for (int c = from; c < to; ++c) shown_[static_cast<std::size_t>(c)] = wanted(screen, c);
  // At the right edge the terminal holds its cursor on the last column until
  // the next character; where it then stands is not known.
  column_ = to < columns_ ? to : -1;
}

void PlainTerminal::new_line() {
  output_.send("\r\n");
  shown_.clear();
  column_ = 0;
}

// The character of the line's row in `column`; the blanks 00h and FFh show
// as a space.
std::uint8_t PlainTerminal::wanted(const pc::TextScreen& screen, int column) const {
  const std::uint8_t ch =
      cell_char(screen.cells[static_cast<std::size_t>(row_ * screen.mode.columns + column)]);
  return ch == 0x00 || ch == 0xFF ? ' ' : ch;
}

std::uint8_t PlainTerminal::shown(int column) const {
  return column < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(column)] : ' ';
}

// The glyphs of the row's characters from `from` up to `to`.
std::string PlainTerminal::text(const pc::TextScreen& screen, int from, int to) const {
  std::string bytes;
  for (int c = from; c < to; ++c) {
    const std::uint8_t ch = wanted(screen, c);
    if (charset_ == Charset::utf8) {
      bytes += cp437_utf8(ch);
    } else {
      bytes += cp437_byte(ch, charset_);
    }
  }
  return bytes;
}

void PlainTerminal::bell() {
  output_.send(std::string_view(&kBell, 1));
}

bool PlainTerminal::holds_text() const {
  return std::any_of(shown_.begin(), shown_.end(), [](std::uint8_t ch) { return ch != ' '; });
}

void PlainTerminal::end_line() {
  if (holds_text()) new_line();
}

std::string PlainTerminal::farewell() const {
  if (!output_.touched()) return {};
  if (holds_text()) return "\r\n";
  return column_ == 0 ? std::string() : std::string(1, kCarriageReturn);
}

void PlainTerminal::flush() {
  if (output_.unsent()) output_.flush(farewell());
}

}  // namespace vornel::platform::terminal
