#include "platform/host/host_video.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/host/cp437.hpp"

namespace vornel::platform::host {

namespace {

constexpr Cell kBlank = make_cell(' ', 0x07);

// How long the terminal may take to report its cursor position.
constexpr int kReportWaitMs = 200;

// Up to this many stale blanks at the end of a row are overwritten one by
// one; more are erased to the end of the row.
constexpr int kBlanksWrittenOneByOne = 3;

// The SGR colour numbers of the PC palette's low three bits (blue, green, red).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a viewer sees of a cell: a blank (00h, 20h, FFh) shows only its
// background.
Cell look_of(Cell cell) {
  const std::uint8_t ch = cell_char(cell);
  if (ch == 0x00 || ch == 0x20 || ch == 0xFF) {
    return make_cell(' ', static_cast<std::uint8_t>(cell_attribute(cell) & 0x70));
  }
  return cell;
}

// A control sequence with one number, left out where it is 1.
std::string csi(int n, char final_byte) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final_byte;
  return s;
}

// Rows down (positive) or up. Line feeds and reverse index are the shortest
// ways for a few rows; the target row is on the terminal, so they never
// scroll it.
std::string vertical_move(int rows) {
  if (rows > 0)
    return rows <= 3 ? std::string(static_cast<std::size_t>(rows), '\n') : csi(rows, 'B');
  if (rows == -1) return "\x1bM";
  return rows < 0 ? csi(-rows, 'A') : std::string();
}

// The shortest move within a row from column `from` (-1: not known) to `to`.
std::string horizontal_move(int from, int to) {
  if (from == to) return {};
  std::string best = "\r";
  if (to > 0) best += csi(to, 'C');
  const auto consider = [&best](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  consider(csi(to + 1, 'G'));
  if (from >= 0 && to > from) consider(csi(to - from, 'C'));
  if (from >= 0 && to < from) {
    consider(from - to <= 4 ? std::string(static_cast<std::size_t>(from - to), '\b')
                            : csi(from - to, 'D'));
  }
  return best;
}

int foreground_code(int colour) {
  if (colour < 0) return 39;
  return colour < 8 ? 30 + kAnsiColour[colour] : 90 + kAnsiColour[colour - 8];
}

int background_code(int colour) {
  return colour < 0 ? 49 : 40 + kAnsiColour[colour];
}

// The locale names a UTF-8 character set (the first of LC_ALL, LC_CTYPE and
// LANG that is set decides).
bool utf8_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string charset;
    for (const char* p = value; *p; ++p) {
      if (*p != '-') charset += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return charset.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace

// The canvas.

void TerminalCanvas::reset(int rows, int columns, int width, int row, int column, bool utf8) {
  rows_.assign(
      static_cast<std::size_t>(rows),
      Row{std::vector<Cell>(static_cast<std::size_t>(width), kUnknown), false, columns > width});
  columns_ = columns;
  width_ = width;
  utf8_ = utf8;
  at_row_ = row;
  at_column_ = column;
  pen_ = {};
  cursor_visible_ = true;
  cursor_style_ = 0;
  touched_ = false;
}

TerminalCanvas::Row TerminalCanvas::erased_row() const {
  return Row{std::vector<Cell>(static_cast<std::size_t>(width_), kErased), false, false};
}

void TerminalCanvas::out(std::string_view bytes) {
  if (bytes.empty()) return;
  terminal_.send(bytes);
  unsent_ = true;
  touched_ = true;
}

void TerminalCanvas::move_to(int row, int column) {
  out(vertical_move(row - at_row_));
  at_row_ = row;
  const std::string move = horizontal_move(at_column_, column);
  const std::string rewrite = rewrite_to(column);
  out(!rewrite.empty() && rewrite.size() <= move.size() ? rewrite : move);
  at_column_ = column;
}

// A step right over cells that already show right is made by writing them
// again with the pen as it is, where that is possible: none when it is not.
std::string TerminalCanvas::rewrite_to(int column) const {
  if (at_column_ < 0 || column <= at_column_ || column > width_) return {};
  std::string bytes;
  for (int c = at_column_; c < column; ++c) {
    const Cell look = rows_[at_row_].cells[c];
    if (look == kUnknown || !pen_.known) return {};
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

// The pen that shows `look` when the terminal's pen is `from`.
TerminalCanvas::Pen TerminalCanvas::pen_for(Cell look, Pen from) {
  const std::uint8_t attribute = cell_attribute(look);
  Pen want{attribute & 0x0F, attribute >> 4 & 0x07, (attribute & 0x80) != 0, true};
  if (cell_char(look) == ' ' && from.known) {
    // A blank shows only its background, and the terminal's default
    // background stands for black.
    want.foreground = from.foreground;
    want.blink = from.blink;
    if (want.background == 0 && from.background < 0) want.background = -1;
  }
  return want;
}

void TerminalCanvas::set_pen(Cell look) {
  std::string params;
  Pen from = pen_;
  if (!from.known) {
    params = "0";
    from = Pen{.known = true};
  }
  const Pen want = pen_for(look, from);
  const auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    params += std::to_string(code);
  };
  if (want.foreground != from.foreground) add(foreground_code(want.foreground));
  if (want.background != from.background) add(background_code(want.background));
  if (want.blink != from.blink) add(want.blink ? 5 : 25);
  if (!params.empty()) out("\x1b[" + params + "m");
  pen_ = want;
}

std::string_view TerminalCanvas::glyph(Cell look, char& ascii) const {
  const std::uint8_t ch = cell_char(look);
  if (utf8_) return cp437_utf8(ch);
  ascii = cp437_ascii(ch);
  return {&ascii, 1};
}

void TerminalCanvas::draw(int row, int column, Cell look) {
  move_to(row, column);
  set_pen(look);
  char ascii = 0;
  out(glyph(look, ascii));
  rows_[row].cells[column] = look;
  rows_[row].taken = true;
  // At the right edge the terminal holds its cursor on the last column until
  // the next character; where it then stands is not known.
  at_column_ = column + 1 < columns_ ? column + 1 : -1;
}

// Erasing and scrolling fill with the pen's background on most terminals:
// the default one or black, so the new cells look erased.
void TerminalCanvas::background_for_erase() {
  if (!pen_.known) {
    out("\x1b[0m");
    pen_ = Pen{.known = true};
  } else if (pen_.background > 0) {
    out("\x1b[49m");
    pen_.background = -1;
  }
}

void TerminalCanvas::erase_rest(int row, int column) {
  move_to(row, column);
  background_for_erase();
  out("\x1b[K");
  Row& r = rows_[row];
  std::fill(r.cells.begin() + column, r.cells.end(), kErased);
  r.rest_unknown = false;
  r.taken = true;
}

void TerminalCanvas::scroll_up(int lines) {
  lines = std::min(lines, rows());
  out(vertical_move(rows() - 1 - at_row_));
  at_row_ = rows() - 1;
  background_for_erase();
  out(std::string(static_cast<std::size_t>(lines), '\n'));
  at_column_ = -1;
  rows_.erase(rows_.begin(), rows_.begin() + lines);
  rows_.insert(rows_.end(), static_cast<std::size_t>(lines), erased_row());
}

void TerminalCanvas::scroll_down(int lines) {
  lines = std::min(lines, rows());
  out(vertical_move(-at_row_));
  at_row_ = 0;
  background_for_erase();
  for (int i = 0; i < lines; ++i) out("\x1bM");
  rows_.erase(rows_.end() - lines, rows_.end());
  rows_.insert(rows_.begin(), static_cast<std::size_t>(lines), erased_row());
}

void TerminalCanvas::set_cursor(bool visible, int style) {
  if (visible != cursor_visible_) out(visible ? "\x1b[?25h" : "\x1b[?25l");
  cursor_visible_ = visible;
  if (visible && style != cursor_style_) {
    out("\x1b[" + std::to_string(style) + " q");
    cursor_style_ = style;
  }
}

// Ordinary colours, the cursor visible in the terminal's own shape, on the
// row below the lowest one drawn (or the cursor's, where that is lower).
std::string TerminalCanvas::farewell() const {
  if (!touched_) return {};
  int lowest = -1;
  for (int r = 0; r < rows(); ++r) {
    const auto& cells = rows_[r].cells;
    if (std::any_of(cells.begin(), cells.end(),
                    [](Cell c) { return c != kUnknown && c != kErased; })) {
      lowest = r;
    }
  }
  const int target = std::max(lowest + 1, at_row_);
  std::string s = "\x1b[0m";
  if (at_column_ != 0) s += '\r';
  const int down = target - at_row_;
  if (down > 1) s += csi(down - 1, 'B');
  if (down > 0) s += '\n';  // scrolls when the lowest row drawn is the bottom one
  s += "\x1b[?25h";
  if (cursor_style_ != 0) s += "\x1b[0 q";
  return s;
}

void TerminalCanvas::flush() {
  if (!unsent_) return;
  terminal_.set_farewell(farewell());
  terminal_.flush();
  unsent_ = false;
}

// The adapter.

HostVideo::HostVideo(TerminalSession& terminal) : terminal_(terminal), canvas_(terminal) {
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
  canvas_.reset(rows, columns, std::min(columns_, columns), row, column, utf8_locale());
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
