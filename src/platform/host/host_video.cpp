#include "platform/host/host_video.hpp"

#include <algorithm>
#include <optional>

namespace vornel::platform::host {

namespace {

constexpr Cell kBlank = make_cell(' ', 0x07);

// How long the terminal may take to report its cursor position.
constexpr int kReportWaitMs = 200;

// Up to this many stale blanks at the end of a row are overwritten one by
// one; more are erased to the end of the row.
constexpr int kBlanksWrittenOneByOne = 3;

// What a viewer sees of a cell: a blank (00h, 20h, FFh) shows only its
// background.
Cell look_of(Cell cell) {
  const std::uint8_t ch = cell_char(cell);
  if (ch == 0x00 || ch == 0x20 || ch == 0xFF) {
    return make_cell(' ', static_cast<std::uint8_t>(cell_attribute(cell) & 0x70));
  }
  return cell;
}

}  // namespace

HostVideo::HostVideo(TerminalSession& terminal, bool utf8)
    : terminal_(terminal), canvas_(terminal), utf8_(utf8) {
  terminal_.on_give_back([this] {
    if (settled_) present();
  });
}

HostVideo::~HostVideo() {
  terminal_.on_give_back(nullptr);
}

// The first question to the adapter fixes its mode from the terminal's
// size, when the program will show its screen there.
void HostVideo::settle() {
  if (settled_) return;
  settled_ = true;
  if (terminal_.serves_console() && terminal_.open()) {
    const auto [rows, columns] = terminal_.size();
    rows_ = rows >= 50 ? 50 : rows >= 43 ? 43 : 25;
    columns_ = columns >= 80 ? 80 : 40;
  }
  cells_.assign(static_cast<std::size_t>(rows_ * columns_), kBlank);
  cursor_ = {static_cast<std::uint8_t>(rows_ - 1), 0};
  if (terminal_.is_open()) attach();
}

// Links the screen to the terminal: the terminal's cursor becomes the
// screen's, and the window is placed around it. Without a report the cursor
// is taken to stand at the start of the bottom row.
bool HostVideo::attach() {
  if (attach_tried_) return terminal_.is_open();
  attach_tried_ = true;
  if (!terminal_.open()) return false;
  const auto [rows, columns] = terminal_.size();
  const std::optional<TerminalPosition> at = terminal_.cursor_position(kReportWaitMs);
  const int row = at ? std::clamp(at->row, 1, rows) - 1 : rows - 1;
  const int column = at ? std::clamp(at->column, 1, columns) - 1 : -1;
  canvas_.reset(rows, columns, std::min(columns_, columns), row, column, utf8_);
  offset_ = std::min(rows - rows_, row);
  cursor_ = {static_cast<std::uint8_t>(row - offset_),
             static_cast<std::uint8_t>(std::clamp(column, 0, columns_ - 1))};
  return true;
}

VideoMode HostVideo::mode() {
  settle();
  return {static_cast<std::uint8_t>(columns_ == 40 ? 1 : 3), static_cast<std::uint8_t>(columns_)};
}

std::uint8_t HostVideo::rows() {
  settle();
  return static_cast<std::uint8_t>(rows_);
}

CursorPosition HostVideo::cursor() {
  settle();
  return cursor_;
}

CursorShape HostVideo::cursor_shape() {
  settle();
  return shape_;
}

std::span<Cell> HostVideo::cells() {
  settle();
  return cells_;
}

void HostVideo::set_mode(std::uint8_t) {
  settle();
  std::fill(cells_.begin(), cells_.end(), kBlank);
  cursor_ = {0, 0};
}

void HostVideo::set_cursor(CursorPosition at) {
  settle();
  cursor_ = {std::min<std::uint8_t>(at.row, static_cast<std::uint8_t>(rows_ - 1)),
             std::min<std::uint8_t>(at.column, static_cast<std::uint8_t>(columns_ - 1))};
}

void HostVideo::set_cursor_shape(CursorShape s) {
  settle();
  shape_ = s;
}

void HostVideo::scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) {
  settle();
  const int last = std::min<int>(bottom, rows_ - 1);
  if (top > last) return;
  // Rows scrolled from the top leave with what they show now: that is what
  // the terminal keeps of them. The terminal is kept up to date as the text
  // scrolls by.
  const bool from_top = top == 0 && attach();
  if (from_top) draw();
  const auto w = static_cast<std::ptrdiff_t>(columns_);
  std::copy(cells_.begin() + (top + 1) * w, cells_.begin() + (last + 1) * w,
            cells_.begin() + top * w);
  std::fill(cells_.begin() + last * w, cells_.begin() + (last + 1) * w, make_cell(' ', fill));
  if (from_top) {
    ++offset_;
    keep_window();
    canvas_.flush();
  }
}

void HostVideo::teletype(std::uint8_t ch) {
  settle();
  switch (ch) {
    case '\r':
      cursor_.column = 0;
      return;
    case '\n':
      if (cursor_.row + 1 >= rows_) {
        scroll_up(0, static_cast<std::uint8_t>(rows_ - 1), 0x07);
      } else {
        ++cursor_.row;
      }
      return;
    case 0x07:
      if (attach()) canvas_.bell();
      return;
    case 0x08:
      if (cursor_.column > 0) --cursor_.column;
      return;
    default: {
      Cell& cell = cells_[static_cast<std::size_t>(cursor_.row * columns_ + cursor_.column)];
      cell = make_cell(ch, cell_attribute(cell));
      if (++cursor_.column >= columns_) {
        cursor_.column = 0;
        teletype('\n');
      }
    }
  }
}

void HostVideo::present() {
  settle();
  if (!attach()) return;
  keep_window();
  draw();
  const bool visible = (shape_.start & 0x20) == 0;
  if (visible) {
    canvas_.move_to(cursor_.row + offset_, std::min<int>(cursor_.column, canvas_.columns() - 1));
  }
  canvas_.set_cursor(visible, cursor_style());
  canvas_.flush();
}

// The window rests where it is, but never lower than the terminal's bottom
// and always with the cursor in it; the terminal scrolls to move it.
void HostVideo::keep_window() {
  const int terminal_rows = canvas_.rows();
  const int wanted = std::clamp(std::min(offset_, terminal_rows - rows_), -int{cursor_.row},
                                terminal_rows - 1 - cursor_.row);
  if (wanted < offset_) canvas_.scroll_up(offset_ - wanted);
  if (wanted > offset_) canvas_.scroll_down(wanted - offset_);
  offset_ = wanted;
}

void HostVideo::draw() {
  for (int r = 0; r < rows_; ++r) {
    const int t = r + offset_;
    if (t >= 0 && t < canvas_.rows()) draw_row(r, t);
  }
}

// The cells of a row that differ from what the terminal shows are drawn. A
// cell that the terminal shows as the program never drew it is drawn only
// when the program has put something there (anything but the blank that the
// cell memory starts with).
void HostVideo::draw_row(int row, int terminal_row) {
  const Cell* cells = cells_.data() + static_cast<std::ptrdiff_t>(row) * columns_;
  int tail = columns_;  // from here on the row holds only blanks on black
  while (tail > 0 && look_of(cells[tail - 1]) == TerminalCanvas::kErased) --tail;
  for (int c = 0; c < std::min(tail, canvas_.width()); ++c) {
    const Cell want = look_of(cells[c]);
    const Cell have = canvas_.shown(terminal_row, c);
    if (have == TerminalCanvas::kUnknown ? cells[c] != kBlank : want != have) {
      canvas_.draw(terminal_row, c, want);
    }
  }
  if (canvas_.taken(terminal_row)) clear_tail(terminal_row, tail);
}

// On a row that the program has drawn on, whatever still stands behind its
// last character goes: a few stale blanks are overwritten, more (or what
// the terminal had there before) erased to the end of the row.
void HostVideo::clear_tail(int terminal_row, int from) {
  int first = -1;
  int stale = 0;
  bool unknown = canvas_.rest_unknown(terminal_row);
  for (int c = from; c < canvas_.width(); ++c) {
    const Cell have = canvas_.shown(terminal_row, c);
    if (have == TerminalCanvas::kErased) continue;
    if (first < 0) first = c;
    ++stale;
    unknown = unknown || have == TerminalCanvas::kUnknown;
  }
  if (!unknown && stale <= kBlanksWrittenOneByOne) {
    for (int c = first; stale > 0; ++c) {
      if (canvas_.shown(terminal_row, c) == TerminalCanvas::kErased) continue;
      canvas_.draw(terminal_row, c, TerminalCanvas::kErased);
      --stale;
    }
    return;
  }
  const int at = first >= 0 ? first : canvas_.width();
  if (at < canvas_.columns()) canvas_.erase_rest(terminal_row, at);
}

// The shape found at start stands for the terminal's own cursor; otherwise
// a cursor of one or two scan lines is an underline, any other a block.
int HostVideo::cursor_style() const {
  if (shape_.start == kStartShape.start && shape_.end == kStartShape.end) return 0;
  const int height = (shape_.end & 0x1F) - (shape_.start & 0x1F) + 1;
  return height >= 1 && height <= 2 ? 3 : 1;
}

}  // namespace vornel::platform::host
