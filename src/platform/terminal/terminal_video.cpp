#include "platform/terminal/terminal_video.hpp"

#include <algorithm>
#include <optional>

namespace vornel::platform::terminal {

namespace {

// How long the terminal may take to report its cursor position.
constexpr int kReportWaitMs = 200;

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
TerminalVideo::TerminalVideo(ConsoleTerminal& terminal, TerminalKind kind)
    : pc::TextModeAdapter(80, 25),
      terminal_(terminal),
      canvas_(terminal, kind.osc),
      plain_(terminal),
      kind_(kind) {
  terminal_.on_give_back([this] {
    if (used()) present();
  });
}

TerminalVideo::~TerminalVideo() {
  terminal_.on_give_back(nullptr);
}

// The first question to the adapter fixes its mode from the terminal's
// size, when the program will show its screen there.
void TerminalVideo::on_first_use() {
  int rows = 25;
  int columns = 80;
  if (terminal_.serves_console() && terminal_.open()) {
    const auto [terminal_rows, terminal_columns] = terminal_.size();
    rows = terminal_rows >= 50 ? 50 : terminal_rows >= 43 ? 43 : 25;
    columns = terminal_columns >= 80 ? 80 : 40;
  }
  start_in(pc::colour_text_mode(static_cast<std::uint8_t>(columns)),
           static_cast<std::uint8_t>(rows));
  set_cursor({static_cast<std::uint8_t>(rows - 1), 0});
  if (terminal_.is_open()) attach();
}

// Links the screen to the terminal: the terminal's cursor becomes the
// screen's, and the window is placed around it. Without a report the cursor
// is taken to stand at the start of the bottom row.
bool TerminalVideo::attach() {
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
  const int start_column = std::clamp(column, 0, screen().mode.columns - 1);
  canvas_.keep_shell_text(row, start_column);
  offset_ = std::min(canvas_.rows() - screen().rows, row);
  set_cursor({static_cast<std::uint8_t>(row - offset_), static_cast<std::uint8_t>(start_column)});
  return true;
}

// The canvas starts over on the terminal as it now is: its size, and its
// cursor as it reports it (row and column from 0), or the start of its
// bottom row, in a column not known (-1), when it does not.
std::pair<int, int> TerminalVideo::restart_canvas() {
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
void TerminalVideo::restart_plain(int row) {
  const int columns = terminal_.size().second;
  plain_.reset(row, std::min<int>(screen().mode.columns, columns), columns, kind_.charset);
}

// The screen is on the terminal: attached, and the terminal not given back.
bool TerminalVideo::shown() const {
  return attach_tried_ && terminal_.is_open();
}

void TerminalVideo::redraw_resized() {
  if (!shown()) return;
  if (kind_.plain) {
    // A plain terminal's line cannot be reached again: the cursor's row is
    // written anew on a new line.
    plain_.end_line();
    restart_plain(screen().cursor.row);
  } else {
    redraw_canvas(screen().cursor.row);
  }
  present();
}

void TerminalVideo::redraw_below() {
  if (!shown()) return;
  if (kind_.plain) {
    restart_plain(first_row_written());
  } else {
    redraw_canvas(program_rows().first);
  }
  present();
}

// The screen rows that stand on the program's rows of the terminal, as far
// as they are on the screen.
std::pair<int, int> TerminalVideo::program_rows() const {
  const int last_screen_row = screen().rows - 1;
  return {std::clamp(canvas_.first_program_row() - offset_, 0, last_screen_row),
          std::clamp(canvas_.last_program_row() - offset_, 0, last_screen_row)};
}

// The canvas starts over with screen row `row` on the terminal's cursor row,
// or lower where the program's rows above it would be out of sight and the
// terminal has room for them below (a terminal that lost rows when it shrank
// may have its cursor on its top row). Whatever the terminal shows from the
// first of the program's rows down is erased (after a resize, a terminal may
// have wrapped the rows anew, or left parts of them anywhere), and they are
// all drawn again.
void TerminalVideo::redraw_canvas(int row) {
  const auto [first, last] = program_rows();
  const int cursor_at = restart_canvas().first;
  offset_ = cursor_at - row;
  if (first + offset_ < 0) offset_ = std::max(offset_, std::min(-first, canvas_.rows() - 1 - last));
  canvas_.take_rows(first + offset_, last + offset_);
  canvas_.erase_from(std::clamp(first + offset_, 0, canvas_.rows() - 1));
}

// The first row that holds anything but the blanks the cell memory starts
// with, or the cursor's row where that is higher.
int TerminalVideo::first_row_written() const {
  const auto& cells = screen().cells;
  const auto first = std::find_if(cells.begin(), cells.end(), [](Cell c) { return c != kBlank; });
  const auto row = (first - cells.begin()) / screen().mode.columns;
  return std::min<int>(static_cast<int>(row), screen().cursor.row);
}

// A scroll from the top row slides the window down with the text. The rows
// scrolled off leave with what they show now, as that is what the terminal
// keeps of them, so they are drawn first; the terminal is kept up to date
// as the text scrolls by.
bool TerminalVideo::slides_window(int top) {
  return top == 0 && attach();
}

void TerminalVideo::on_about_to_scroll(int top, int) {
  if (!slides_window(top)) return;
  if (kind_.plain) {
    plain_.before_scroll(screen());
  } else {
    draw();
  }
}

void TerminalVideo::on_scrolled(int top, int) {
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

void TerminalVideo::on_bell() {
  if (!attach()) return;
  if (kind_.plain) {
    plain_.bell();
  } else {
    canvas_.bell();
  }
}

void TerminalVideo::present() {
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
  canvas_.set_cursor(visible, cursor_style(), cursor_colour());
  canvas_.flush();
}

// The window rests where it is, but never lower than the terminal's bottom
// and always with the cursor in it; the terminal scrolls to move it.
void TerminalVideo::keep_window() {
  const int terminal_rows = canvas_.rows();
  const int rows = screen().rows;
  const int cursor_row = screen().cursor.row;
  const int wanted = std::clamp(std::min(offset_, terminal_rows - rows), -cursor_row,
                                terminal_rows - 1 - cursor_row);
  if (wanted < offset_) canvas_.scroll_up(offset_ - wanted);
  if (wanted > offset_) canvas_.scroll_down(wanted - offset_);
  offset_ = wanted;
}

// The program's rows of the window are drawn, once they hold the cursor's
// row and every row of the window that the program has written to.
void TerminalVideo::draw() {
  canvas_.take_row(screen().cursor.row + offset_);
  const int columns = screen().mode.columns;
  for (int r = 0; r < screen().rows; ++r) {
    const auto row = screen().cells.begin() + static_cast<std::ptrdiff_t>(r) * columns;
    if (std::any_of(row, row + columns, [](Cell c) { return c != kBlank; })) {
      canvas_.take_row(r + offset_);
    }
  }
  for (int r = 0; r < screen().rows; ++r) {
    const int t = r + offset_;
    if (t >= 0 && t < canvas_.rows() && canvas_.program_row(t)) draw_row(r, t);
  }
}

// Every cell of a row that differs from what the terminal shows is drawn,
// blanks too, so that the row shows the PC's colours whatever the
// terminal's own are. Beyond the screen's width the row is the terminal's,
// in its default colours: what it had there before is erased.
void TerminalVideo::draw_row(int row, int terminal_row) {
  const Cell* cells =
      screen().cells.data() + static_cast<std::ptrdiff_t>(row) * screen().mode.columns;
  // The shell's text left of the start stays until the program puts
  // something of its own there; then the row is the program's whole.
  const int shell_columns = canvas_.shell_columns(terminal_row);
  if (std::any_of(cells, cells + shell_columns, [](Cell c) { return c != kBlank; })) {
    canvas_.keep_shell_text(terminal_row, 0);
  }
  const int blanks_from = trailing_blanks(cells, terminal_row);
  for (int c = 0; c < blanks_from; ++c) {
    if (canvas_.shell_cell(terminal_row, c)) continue;
    const Cell want = look_of(cells[c]);
    if (want != canvas_.shown(terminal_row, c)) canvas_.draw(terminal_row, c, want);
  }
  // The blanks that end the row are erased in their colour, not written:
  // a terminal that wraps its rows anew when its window narrows (tmux) then
  // takes the row for no longer than its text.
  for (int c = blanks_from; c < canvas_.width(); ++c) {
    const Cell want = look_of(cells[c]);
    if (want != canvas_.shown(terminal_row, c)) {
      canvas_.erase_to_blanks(terminal_row, c, canvas_.width() - c, want);
      break;
    }
  }
  if (canvas_.rest_unknown(terminal_row)) canvas_.erase_rest(terminal_row, canvas_.width());
}

// Where the blanks of one colour that end the row start (the width when the
// row ends in something else); the shell's text kept on the row is never
// among them.
int TerminalVideo::trailing_blanks(const Cell* cells, int terminal_row) const {
  const int width = canvas_.width();
  const Cell last = look_of(cells[width - 1]);
  if (cell_char(last) != ' ') return width;
  int from = width;
  while (from > 0 && look_of(cells[from - 1]) == last &&
         !canvas_.shell_cell(terminal_row, from - 1)) {
    --from;
  }
  return from;
}

// The shape found at start stands for the terminal's own cursor; otherwise
// a cursor of one or two scan lines is an underline, any other a block.
int TerminalVideo::cursor_style() const {
  const CursorShape shape = screen().shape;
  if (shape.start == kStartShape.start && shape.end == kStartShape.end) return 0;
  const int height = (shape.end & 0x1F) - (shape.start & 0x1F) + 1;
  return height >= 1 && height <= 2 ? 3 : 1;
}

// As on the PC, the cursor takes the foreground of the cell it stands on.
int TerminalVideo::cursor_colour() const {
  const CursorPosition cursor = screen().cursor;
  const Cell cell =
      screen().cells[static_cast<std::size_t>(cursor.row * screen().mode.columns + cursor.column)];
  return cell_attribute(cell) & 0x0F;
}

}  // namespace vornel::platform::terminal
