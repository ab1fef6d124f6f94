#include "platform/host/host_video.hpp"

#include <string>

namespace vornel::platform::host {

namespace {

constexpr Cell kBlank = make_cell(' ', 0x07);

// SGR colour numbers of the PC palette's low three bits (blue, green, red).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgr(std::uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string((fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]);
  s += ';';
  s += std::to_string(40 + kAnsiColour[bg]);
  if (attribute & 0x80) s += ";5";
  s += 'm';
  return s;
}

}  // namespace

HostVideo::HostVideo(TerminalSession& terminal)
    : terminal_(terminal),
      cells_(static_cast<std::size_t>(kRows) * 80, kBlank),
      shown_(cells_),
      painted_(kRows, false) {}

bool HostVideo::start() {
  if (started_) return terminal_.is_open();
  started_ = true;
  if (!terminal_.open()) return false;
  const auto [term_rows, term_columns] = terminal_.size();
  (void)term_rows;
  if (term_columns < 80) {
    columns_ = 40;
    cells_.assign(static_cast<std::size_t>(kRows) * columns_, kBlank);
    shown_ = cells_;
  }
  terminal_.set_farewell("\x1b[0m\x1b[?25h\x1b[0 q");
  return true;
}

VideoMode HostVideo::mode() {
  start();
  return {static_cast<std::uint8_t>(columns_ == 40 ? 1 : 3), columns_};
}

void HostVideo::set_mode(std::uint8_t) {
  start();
  cells_.assign(cells_.size(), kBlank);
  cursor_ = {0, 0};
}

CursorPosition HostVideo::cursor() {
  start();
  return cursor_;
}

std::span<Cell> HostVideo::cells() {
  start();
  return cells_;
}

void HostVideo::set_cursor(CursorPosition at) {
  cursor_ = at;
  present();
}

void HostVideo::set_cursor_shape(CursorShape s) {
  shape_ = s;
  if (!start()) return;
  terminal_.send((s.start & 0x20) ? "\x1b[?25l" : "\x1b[?25h");
}

void HostVideo::scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) {
  if (!start()) return;
  present();
  const std::size_t w = columns_;
  for (std::size_t r = top; r < bottom; ++r) {
    for (std::size_t c = 0; c < w; ++c) cells_[r * w + c] = cells_[(r + 1) * w + c];
  }
  for (std::size_t c = 0; c < w; ++c) cells_[bottom * w + c] = make_cell(' ', fill);
  if (top == 0) {
    // The terminal scrolls its own lines: history goes into the scrollback.
    move_to(bottom, 0);
    scroll_terminal();
    for (std::size_t r = top; r < bottom; ++r) {
      for (std::size_t c = 0; c < w; ++c) shown_[r * w + c] = shown_[(r + 1) * w + c];
      painted_[r] = painted_[r + 1];
    }
    for (std::size_t c = 0; c < w; ++c) shown_[bottom * w + c] = kBlank;
    painted_[bottom] = true;
  }
  present();
}

void HostVideo::scroll_terminal() {
  terminal_.send("\x1b[0m\n");
  term_attribute_ = 0x07;
}

void HostVideo::teletype(std::uint8_t ch) {
  if (!start()) return;
  const std::size_t w = columns_;
  switch (ch) {
    case '\r':
      cursor_.column = 0;
      break;
    case '\n':
      if (cursor_.row + 1 >= kRows) {
        scroll_up(0, kRows - 1, 0x07);
      } else {
        ++cursor_.row;
      }
      break;
    case 0x07:
      terminal_.send("\a");
      break;
    case 0x08:
      if (cursor_.column > 0) --cursor_.column;
      break;
    default:
      cells_[cursor_.row * w + cursor_.column] =
          make_cell(ch, cell_attribute(cells_[cursor_.row * w + cursor_.column]));
      if (++cursor_.column >= w) {
        cursor_.column = 0;
        teletype('\n');
      }
  }
  present();
}

void HostVideo::move_to(int row, int column) {
  if (row > lowest_row_) {
    // Rows below any reached so far: go down with line feeds, which scroll
    // the terminal when it is at its bottom.
    move_to(lowest_row_, 0);
    while (term_row_ < row) {
      scroll_terminal();
      ++term_row_;
    }
    lowest_row_ = row;
    term_column_ = 0;
  }
  std::string s;
  if (row < term_row_) s += "\x1b[" + std::to_string(term_row_ - row) + "A";
  if (row > term_row_) s += "\x1b[" + std::to_string(row - term_row_) + "B";
  if (column != term_column_) {
    s += '\r';
    if (column > 0) s += "\x1b[" + std::to_string(column) + "C";
  }
  terminal_.send(s);
  term_row_ = row;
  term_column_ = column;
}

void HostVideo::send_cell(std::size_t index) {
  const int row = static_cast<int>(index / columns_);
  const int column = static_cast<int>(index % columns_);
  if (row != term_row_ || column != term_column_) move_to(row, column);
  const std::uint8_t attribute = cell_attribute(cells_[index]);
  if (attribute != term_attribute_) {
    terminal_.send(sgr(attribute));
    term_attribute_ = attribute;
  }
  const std::uint8_t ch = cell_char(cells_[index]);
  const char glyph = (ch >= 0x20 && ch < 0x7F) ? static_cast<char>(ch) : '?';
  terminal_.send(std::string_view(&glyph, 1));
  shown_[index] = cells_[index];
  painted_[row] = true;
  if (++term_column_ >= columns_) {
    // The terminal holds its cursor on the last column; a CR puts it in a
    // known place.
    terminal_.send("\r");
    term_column_ = 0;
  }
}

void HostVideo::present() {
  if (!start()) return;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i] != shown_[i]) send_cell(i);
  }
  move_to(cursor_.row, cursor_.column);
  terminal_.flush();
}

}  // namespace vornel::platform::host
