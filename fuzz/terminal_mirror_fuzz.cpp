// The terminal mirror against a terminal emulator: arbitrary screen
// operations (cells written in any colours, teletype output, cursor moves,
// scrolls, cursor shapes) on a terminal of 20 to 200 columns and 5 to 60
// rows, which shows the shell's text in every cell before the program
// starts. Everything the monitor sends goes to libvterm, and wherever the
// monitor presents the screen with its cursor shown, each row of the window
// on the terminal is either the program's or untouched. A row of the
// program's shows exactly what the cell memory holds, in every cell of the
// screen's width: the glyph, the foreground, the background and blink, with
// every colour set (black too, never the terminal's default). A blank shows
// only its background (its foreground and blink are not seen, and the
// monitor leaves them as the pen has them). Beyond the screen's width the
// row is erased in the terminal's default colours. An untouched row keeps
// the terminal's default background, and its screen row holds only the
// blanks that the cell memory starts with. The program's rows are one run
// of rows, and the cursor's row is among them.
//
// Input: the terminal's width and height, the row and column its cursor
// reports at start, a flags byte (bit 0: a terminal without UTF-8), then
// operations of an operation byte and its operands.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_input.hpp"
#include "platform/posix/console.hpp"
#include "platform/terminal/cp437.hpp"
#include "platform/terminal/terminal_video.hpp"

using vornel::platform::Cell;
namespace fuzzing = vornel::fuzzing;
namespace platform = vornel::platform;

namespace {

constexpr int kMostOperations = 256;
// A cell as the cell memory starts with it: a blank, light grey on black.
constexpr Cell kStartBlank = platform::make_cell(' ', 0x07);

// The terminal's end of a socket pair; the monitor writes to the other.
class Terminal {
 public:
  Terminal(int rows, int columns) : rows_(rows), columns_(columns) {
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    const int room = 1 << 20;
    for (int fd : fds_) {
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    }
    ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_, [](const char*, std::size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() {
    vterm_free(vt_);
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int monitor_end() const { return fds_[0]; }
  // Text in every cell, as a shell leaves it, in the default colours.
  void fill_with_text() {
    for (int row = 1; row <= rows_; ++row) {
      const std::string line = "\x1b[" + std::to_string(row) + "H" + std::string(columns_, '~');
      vterm_input_write(vt_, line.data(), line.size());
    }
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The cursor placed, and the answer to the cursor-position request there
  // before it is asked.
  void report_cursor(int row, int column) {
    const std::string at = "\x1b[" + std::to_string(row) + ";" + std::to_string(column);
    vterm_input_write(vt_, (at + "H").data(), at.size() + 1);
    (void)!::write(fds_[1], (at + "R").data(), at.size() + 1);
  }
  // What the monitor sent, into the emulator.
  void take_output() {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds_[1], buffer, sizeof buffer)) > 0;) {
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    }
  }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  int cursor_row() const {
    VTermPos at{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
    return at.row;
  }

 private:
  int rows_;
  int columns_;
  int fds_[2] = {-1, -1};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// The terminal's palette index of a PC colour: PC blue, green, red in the
// low bits, SGR red, green, blue; the bright bit the same.
int palette_index(int pc_colour) {
  return (pc_colour & 8) | (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2;
}

int colour_of(const VTermColor& colour, bool is_default, int default_index) {
  if (is_default) return default_index;
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

char32_t first_code_point(std::string_view utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return lead;
  if (lead < 0xE0) return (lead & 0x1F) << 6 | (utf8[1] & 0x3F);
  return (lead & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
}

bool is_blank(std::uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

std::string describe(int row, int column, Cell want, const VTermScreenCell& got) {
  char text[200];
  std::snprintf(text, sizeof text,
                "screen row %d column %d holds %02X in attribute %02X; the terminal shows U+%04X "
                "fg %d bg %d blink %d",
                row, column, platform::cell_char(want), platform::cell_attribute(want),
                static_cast<unsigned>(got.chars[0]), colour_of(got.fg, false, -1),
                colour_of(got.bg, VTERM_COLOR_IS_DEFAULT_BG(&got.bg), -1), got.attrs.blink);
  return text;
}

bool default_background(const VTermScreenCell& cell) {
  return VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

// A cell of a row of the program's shows the cell in memory, its colours set.
bool shows(Cell want, const VTermScreenCell& got, bool utf8) {
  const std::uint8_t ch = platform::cell_char(want);
  const std::uint8_t attribute = platform::cell_attribute(want);
  const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
  if (default_background(got) || colour_of(got.bg, false, -1) != palette_index(attribute >> 4 & 7))
    return false;
  if (is_blank(ch)) return shown == U' ';
  const char32_t glyph = utf8 ? first_code_point(platform::terminal::cp437_utf8(ch))
                              : static_cast<char32_t>(platform::terminal::cp437_ascii(ch));
  return shown == glyph &&
         colour_of(got.fg, VTERM_COLOR_IS_DEFAULT_FG(&got.fg), -1) ==
             palette_index(attribute & 0x0F) &&
         got.attrs.blink == ((attribute & 0x80) != 0);
}

// What a row of the window shows: whether it is one of the program's, and
// how many cells at its start are still the shell's (only on the row the
// program started on, left of where it started, where it has drawn nothing:
// at most one row).
struct RowSeen {
  bool programs = false;
  int shell_cells = 0;
};

RowSeen check_row(std::span<const Cell> cells, int row, const Terminal& terminal, int t,
                  bool utf8) {
  const int width = std::min(static_cast<int>(cells.size()), terminal.columns());
  RowSeen seen;
  while (seen.shell_cells < width && default_background(terminal.cell(t, seen.shell_cells))) {
    ++seen.shell_cells;
  }
  seen.programs = seen.shell_cells < width;
  for (int column = 0; column < terminal.columns(); ++column) {
    const VTermScreenCell got = terminal.cell(t, column);
    const Cell want = column < width ? cells[static_cast<std::size_t>(column)] : Cell{0};
    if (!seen.programs || column < seen.shell_cells) {
      fuzzing::require(default_background(got), describe(row, column, want, got) + ", untouched");
      fuzzing::require(column >= width || want == kStartBlank,
                       describe(row, column, want, got) + ", on a row not drawn");
    } else if (column < width) {
      fuzzing::require(shows(want, got, utf8), describe(row, column, want, got));
    } else {
      fuzzing::require(default_background(got) && (got.chars[0] == 0 || got.chars[0] == U' '),
                       describe(row, column, want, got) + ", beyond the screen's width");
    }
  }
  return seen;
}

// The window's rows of the emulator's screen. The screen's cursor stands on
// the terminal's, which gives the window's place.
void check_mirror(platform::terminal::TerminalVideo& video, const Terminal& terminal, bool utf8) {
  const int screen_columns = video.mode().columns;
  const int offset = terminal.cursor_row() - video.cursor().row;
  const std::span<const Cell> cells = video.cells();
  int first = -1;
  int last = -1;
  int count = 0;
  int rows_with_shell_text = 0;
  for (int row = 0; row < video.rows(); ++row) {
    const int t = row + offset;
    if (t < 0 || t >= terminal.rows()) continue;
    const auto cells_of_row = cells.subspan(static_cast<std::size_t>(row * screen_columns),
                                            static_cast<std::size_t>(screen_columns));
    const RowSeen seen = check_row(cells_of_row, row, terminal, t, utf8);
    if (!seen.programs) continue;
    if (first < 0) first = t;
    if (seen.shell_cells > 0) ++rows_with_shell_text;
    last = t;
    ++count;
  }
  fuzzing::require(rows_with_shell_text <= 1, "shell text kept on more than the start row");
  const int cursor = terminal.cursor_row();
  fuzzing::require(count == last - first + 1, "the program's rows are not one run");
  fuzzing::require(cursor >= first && cursor <= last, "the cursor's row is not the program's");
}

bool cursor_shown(platform::terminal::TerminalVideo& video) {
  return (video.cursor_shape().start & 0x20) == 0;
}

void present_and_check(platform::terminal::TerminalVideo& video, Terminal& terminal, bool utf8) {
  video.present();
  terminal.take_output();
  if (cursor_shown(video)) check_mirror(video, terminal, utf8);
}

void operate(fuzzing::FuzzInput& input, platform::terminal::TerminalVideo& video,
             Terminal& terminal, bool utf8) {
  const int rows = video.rows();
  const int columns = video.mode().columns;
  const std::span<Cell> cells = video.cells();
  switch (input.byte() % 7) {
    case 0: {  // cells written in any colours
      std::size_t at = input.word() % cells.size();
      for (int n = input.byte(); n > 0 && at < cells.size(); --n) {
        const std::uint8_t ch = input.byte();
        cells[at++] = platform::make_cell(ch, input.byte());
      }
      break;
    }
    case 1: {  // a row filled with one cell
      const std::size_t row = input.byte() % rows;
      const std::uint8_t ch = input.byte();
      const Cell cell = platform::make_cell(ch, input.byte());
      std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(row * columns), columns, cell);
      break;
    }
    case 2:  // teletype output: CR, LF, BEL and BS act, the screen scrolls
      for (int n = input.byte() % 64; n > 0; --n) video.teletype(input.byte());
      break;
    case 3: {
      const auto row = static_cast<std::uint8_t>(input.byte() % rows);
      video.set_cursor({row, static_cast<std::uint8_t>(input.byte() % columns)});
      break;
    }
    case 4: {
      const int top = input.byte() % rows;
      const int bottom = top + input.byte() % (rows - top);
      video.scroll_up(static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                      input.byte());
      break;
    }
    case 5: {
      const std::uint8_t start = input.byte();
      video.set_cursor_shape({start, input.byte()});
      break;
    }
    default:
      present_and_check(video, terminal, utf8);
  }
  terminal.take_output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const int columns = 20 + input.byte() % 181;
  const int rows = 5 + input.byte() % 56;
  const int report_row = 1 + input.byte() % rows;
  const int report_column = 1 + input.byte() % columns;
  const bool utf8 = (input.byte() & 1) == 0;

  Terminal terminal(rows, columns);
  terminal.fill_with_text();
  terminal.report_cursor(report_row, report_column);
  platform::posix::Tty session(terminal.monitor_end(), {rows, columns});
  platform::terminal::TerminalVideo video(
      session,
      {.charset = utf8 ? platform::terminal::Charset::utf8 : platform::terminal::Charset::ascii,
       .plain = false});
  video.mode();  // the first use: the monitor attaches to the terminal
  terminal.take_output();
  for (int n = 0; n < kMostOperations && !input.empty(); ++n) {
    operate(input, video, terminal, utf8);
  }
  if (!cursor_shown(video)) video.set_cursor_shape({6, 7});
  present_and_check(video, terminal, utf8);
  return 0;
}
