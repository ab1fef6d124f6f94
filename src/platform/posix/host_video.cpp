#include "platform/posix/host_video.hpp"

#include <algorithm>
#include <optional>

namespace vornel::platform::posix {

namespace {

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

// The size is the usual one until the first use takes the terminal's.
HostVideo::HostVideo(Tty& terminal, TerminalKind kind)
    : TextModeAdapter(80, 25),
      terminal_(terminal),
      canvas_(terminal),
      plain_(terminal),
      kind_(kind) {
  terminal_.on_give_back([this] {
    if (used()) present();
  });
}

HostVideo::~HostVideo() {
  terminal_.on_give_back(nullptr);
}

// The first question to the adapter fixes its mode from the terminal's
// size, when the program will show its screen there.
void HostVideo::on_first_use() {
  int rows = 25;
  int columns = 80;
  if (terminal_.serves_console() && terminal_.open()) {
    const auto [terminal_rows, terminal_columns] = terminal_.size();
    rows = terminal_rows >= 50 ? 50 : terminal_rows >= 43 ? 43 : 25;
    columns = terminal_columns >= 80 ? 80 : 40;
  }
  start_in(colour_text_mode(static_cast<std::uint8_t>(columns)), static_cast<std::uint8_t>(rows));
  set_cursor({static_cast<std::uint8_t>(rows - 1), 0});
  if (terminal_.is_open()) attach();
}

// Links the screen to the terminal: the terminal's cursor becomes the
// screen's, and the window is placed around it. Without a report the cursor
// is taken to stand at the start of the bottom row.
bool HostVideo::attach() {
  if (attach_tried_) return terminal_.is_open();
  attach_tried_ = true;
  if (!terminal_.open()) return false;
  if (kind_.plain) {
    const int bottom = screen().rows - 1;
    restart_plain(bottom);
    set_cursor({static_cast<std::uint8_t>(bottom), 0});
    return true;
  }
  const auto [row, column] = restart_canvas();
  offset_ = std::min(canvas_.rows() - screen().rows, row);
  set_cursor({static_cast<std::uint8_t>(row - offset_),
              static_cast<std::uint8_t>(std::clamp(column, 0, screen().mode.columns - 1))});
  return true;
}

// The canvas starts over on the terminal as it now is: its size, and its
// cursor as it reports it (row and column from 0), or the start of its
// bottom row, in a column not known (-1), when it does not.
std::pair<int, int> HostVideo::restart_canvas() {
  const auto [rows, columns] = terminal_.size();
  const std::optional<TerminalPosition> at = terminal_.cursor_position(kReportWaitMs);
  const int row = at ? std::clamp(at->row, 1, rows) - 1 : rows - 1;
  const int column = at ? std::clamp(at->column, 1, columns) - 1 : -1;
  canvas_.reset(rows, columns, std::min<int>(screen().mode.columns, columns), row, column,
                kind_.charset);
  canvas_.set_own_cursor_style(terminal_.found().cursor_style.value_or(0));
  return {row, column};
}

// The plain terminal's line starts over, standing for screen row `row`.
void HostVideo::restart_plain(int row) {
  const int columns = terminal_.size().second;
  plain_.reset(row, std::min<int>(screen().mode.columns, columns), columns, kind_.charset);
}

// The screen is on the terminal: attached, and the terminal not given back.
bool HostVideo::shown() const {
  return attach_tried_ && terminal_.is_open();
}

void HostVideo::redraw_resized() {
  if (!shown()) return;
  // A plain terminal's line cannot be reached again: the cursor's row is
  // written anew on a new line.
  if (kind_.plain) plain_.end_line();
  redraw_from(screen().cursor.row);
}

void HostVideo::redraw_below() {
  if (shown()) redraw_from(first_row_written());
}

// Screen row `row` goes on the terminal's cursor row.
void HostVideo::redraw_from(int row) {
  if (kind_.plain) {
    restart_plain(row);
  } else {
    offset_ = restart_canvas().first - row;
  }
  present();
}

// The first row that holds anything but the blanks the cell memory starts
// with, or the cursor's row where that is higher.
int HostVideo::first_row_written() const {
  const auto& cells = screen().cells;
  const auto first = std::find_if(cells.begin(), cells.end(), [](Cell c) { return c != kBlank; });
  const auto row = (first - cells.begin()) / screen().mode.columns;
  return std::min<int>(static_cast<int>(row), screen().cursor.row);
}

// A scroll from the top row slides the window down with the text. The rows
// scrolled off leave with what they show now, as that is what the terminal
// keeps of them, so they are drawn first; the terminal is kept up to date
// as the text scrolls by.
bool HostVideo::slides_window(int top) {
  return top == 0 && attach();
}

void HostVideo::on_about_to_scroll(int top, int) {
  if (!slides_window(top)) return;
  if (kind_.plain) {
    plain_.before_scroll(screen());
  } else {
    draw();
  }
}

void HostVideo::on_scrolled(int top, int) {
  if (!slides_window(top)) return;
  if (kind_.plain) {
    plain_.scrolled();
    plain_.flush();
    return;
  }
  ++offset_;
  keep_window();
  canvas_.flush();
}

void HostVideo::on_bell() {
  if (!attach()) return;
  if (kind_.plain) {
    plain_.bell();
  } else {
    canvas_.bell();
  }
}

void HostVideo::present() {
  use();
  if (!attach()) return;
  if (kind_.plain) {
    plain_.show(screen());
    plain_.flush();
    return;
  }
  keep_window();
  draw();
  const CursorPosition cursor = screen().cursor;
  const bool visible = (screen().shape.start & 0x20) == 0;
  if (visible) {
    canvas_.move_to(cursor.row + offset_, std::min<int>(cursor.column, canvas_.columns() - 1));
  }
  canvas_.set_cursor(visible, cursor_style());
  canvas_.flush();
}

// The window rests where it is, but never lower than the terminal's bottom
// and always with the cursor in it; the terminal scrolls to move it.
void HostVideo::keep_window() {
  const int terminal_rows = canvas_.rows();
  const int rows = screen().rows;
  const int cursor_row = screen().cursor.row;
  const int wanted = std::clamp(std::min(offset_, terminal_rows - rows), -cursor_row,
                                terminal_rows - 1 - cursor_row);
  if (wanted < offset_) canvas_.scroll_up(offset_ - wanted);
  if (wanted > offset_) canvas_.scroll_down(wanted - offset_);
  offset_ = wanted;
}

void HostVideo::draw() {
  for (int r = 0; r < screen().rows; ++r) {
    const int t = r + offset_;
    if (t >= 0 && t < canvas_.rows()) draw_row(r, t);
  }
}

// The cells of a row that differ from what the terminal shows are drawn. A
// cell that the terminal shows as the program never drew it is drawn only
// when the program has put something there (anything but the blank that the
// cell memory starts with).
void HostVideo::draw_row(int row, int terminal_row) {
  const int columns = screen().mode.columns;
  const Cell* cells = screen().cells.data() + static_cast<std::ptrdiff_t>(row) * columns;
  int tail = columns;  // from here on the row holds only blanks on black
  while (tail > 0 && look_of(cells[tail - 1]) == terminal::TerminalCanvas::kErased) --tail;
  for (int c = 0; c < std::min(tail, canvas_.width()); ++c) {
    const Cell want = look_of(cells[c]);
    const Cell have = canvas_.shown(terminal_row, c);
    if (have == terminal::TerminalCanvas::kUnknown ? cells[c] != kBlank : want != have) {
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
    if (have == terminal::TerminalCanvas::kErased) continue;
    if (first < 0) first = c;
    ++stale;
    unknown = unknown || have == terminal::TerminalCanvas::kUnknown;
  }
  if (!unknown && stale <= kBlanksWrittenOneByOne) {
    for (int c = first; stale > 0; ++c) {
      if (canvas_.shown(terminal_row, c) == terminal::TerminalCanvas::kErased) continue;
      canvas_.draw(terminal_row, c, terminal::TerminalCanvas::kErased);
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
  const CursorShape shape = screen().shape;
  if (shape.start == kStartShape.start && shape.end == kStartShape.end) return 0;
  const int height = (shape.end & 0x1F) - (shape.start & 0x1F) + 1;
  return height >= 1 && height <= 2 ? 3 : 1;
}

}  // namespace vornel::platform::posix
