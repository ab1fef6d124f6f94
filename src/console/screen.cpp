/*
 * Carries text either into the cells of video memory or, when standard output is redirected,
 * through DOS writes. read_screen_state and test_console belong before any output: they only note
 * what they find, and the first touch() makes the changes the screen needs. Text passes through
 * fit, which may start a new row, then goes to copy_to_row or put_char on the screen, or to
 * write_redirected. row_ and column_ are the cursor all of these share; the hardware cursor
 * follows only when sync_hardware_cursor is called.
 */
#include "console/screen.hpp"

#include <cstdint>
#include <cstring>

#include "base/runtime_error.hpp"
#include "fields/number_text.hpp"

namespace vornel::console {

using base::Ending;
using base::raise_error;
using fields::printed_form;
namespace err = base::err;

namespace {

// A failed query counts as not being the console, so output then takes the redirected path.
bool is_console_device(platform::DosResult<std::uint16_t> info) {
  using namespace platform::device_bits;
  return info.ok() && (info.value & character_device) &&
         (info.value & (console_input | console_output));
}

// Where the first character at or after `from` lies that is not written as
// itself (00h, CR or LF); the text's size when there is none. Eight
// characters at a time are passed over while none of them is below 0Eh.
std::size_t next_special(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  for (; from + 8 <= text.size(); from += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + from, 8);
    // A byte below 0Eh borrows into its top bit, and ~word rules out bytes that had that bit set
    // already. A hit need not be special: a tab (09h) also stops here, and the loop below steps
    // over it.
    if (((word - kOnes * 0x0E) & ~word & kHighs) != 0) break;
  }
  for (; from < text.size(); ++from) {
    const auto ch = static_cast<unsigned char>(text[from]);
    if (ch <= '\r' && (ch == '\0' || ch == '\r' || ch == '\n')) break;
  }
  return from;
}

bool supported_rows(int rows) {
  return rows == 25 || rows == 43 || rows == 50;
}

}  // namespace

Screen::Screen(platform::Platform platform) : platform_(platform) {}

void Screen::test_console() {
  output_is_console_ = is_console_device(platform_.dos.device_information(1));
  input_is_console_ = is_console_device(platform_.dos.device_information(0));
}

void Screen::read_screen_state() {
  const platform::VideoMode mode = platform_.video.mode();
  const int reported_rows = platform_.video.rows();
  rows_ = reported_rows > 0 ? reported_rows : 25;
  monochrome_ = mode.mode == 7;
  const bool text_mode = mode.mode <= 3 || mode.mode == 7;
  width_ = mode.columns == 40 ? 40 : 80;
  // The layout for an unusable mode is settled here, but the switch itself waits for touch().
  if (!text_mode || (mode.columns != 40 && mode.columns != 80) || !supported_rows(rows_)) {
    mode_switch_pending_ = true;
    rows_ = 25;
  }
  // The last row stays outside the text area: of 25 rows, 1 to 24 scroll.
  top_ = 1;
  bottom_ = rows_ - 1;
  attribute_ = fill_attribute_ = 0x07;
  const platform::CursorPosition at = platform_.video.cursor();
  row_ = at.row + 1;
  column_ = at.column + 1;
  // The BIOS counts from 0: with 25 rows, its row 24 gives row_ 25, below the text area. The
  // cursor moves to row 24, and the scroll that frees this row is left to touch().
  if (row_ >= rows_) {
    row_ = bottom_;
    scroll_pending_ = true;
  }
  if (mode_switch_pending_) {
    row_ = column_ = 1;
    scroll_pending_ = false;
  }
  // Has to be read before the first hide_cursor(), or give_back_cursor() would bring back the
  // hidden shape.
  saved_shape_ = platform_.video.cursor_shape();
}

// The first operation that touches the screen makes the deferred changes of
// start-up; every one keeps the hardware cursor off while writing.
void Screen::touch() {
  if (!screen_used_) {
    screen_used_ = true;
    if (mode_switch_pending_) platform_.video.set_mode(width_ == 40 ? 1 : 3);
    if (scroll_pending_) platform_.video.scroll_up(top_ - 1, bottom_ - 1, fill_attribute_);
  }
  hide_cursor();
}

void Screen::hide_cursor() {
  if (cursor_hidden_) return;
  platform_.video.set_cursor_shape(platform::kHiddenCursor);
  cursor_hidden_ = true;
}

void Screen::show_cursor(platform::CursorShape shape) {
  // Moved first, so that the cursor does not appear at an outdated place.
  sync_hardware_cursor();
  platform_.video.set_cursor_shape(shape);
  cursor_hidden_ = false;
}

void Screen::give_back_cursor() {
  if (!screen_used_) return;
  sync_hardware_cursor();
  platform_.video.set_cursor_shape(saved_shape_);
  cursor_hidden_ = false;
}

// Breaks the row before a text that would not fit whole. At column 70 of 80 the room is 11: 11
// characters stay, 12 start a new row. In column 1 a break would gain nothing, so longer texts
// simply wrap.
void Screen::fit(std::size_t length) {
  const long c = output_is_console_ ? column_ : output_column_;
  const long room = width_ - c + 1;  // negative when redirected output ran past the width
  // The cast keeps the comparison signed; as an unsigned number, a negative room would look huge.
  if ((static_cast<long>(length) > room || length >= 256) && c != 1) line_end();
}

void Screen::show_text(std::string_view text, Ending ending) {
  fit(text.size());
  if (!output_is_console_) {
    write_redirected(text);
  } else if (!text.empty()) {
    touch();
    // The fast path needs the whole text on this row; otherwise each character may wrap, scroll or
    // act as a control code.
    if (fits_plainly(text)) {
      copy_to_row(text);
    } else {
      for (unsigned char ch : text) put_char(ch);
    }
    sync_hardware_cursor();
  }
  if (ending == Ending::line_end) line_end();
}

// A text that fits in the rest of the row and holds no control code.
bool Screen::fits_plainly(std::string_view text) const {
  // With the row full (column_ 81 of 80) even one character fails here and goes to store(), which
  // wraps.
  if (column_ - 1 + static_cast<long>(text.size()) > width_) return false;
  for (unsigned char ch : text) {
    if (ch < 0x20) return false;
  }
  return true;
}

// Copies a plain text into the cell memory in one pass at the cursor.
void Screen::copy_to_row(std::string_view text) {
  auto cells = platform_.video.cells().subspan(
      static_cast<std::size_t>((row_ - 1) * width_ + (column_ - 1)), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[i] = platform::make_cell(static_cast<unsigned char>(text[i]), attribute_);
  }
  column_ += static_cast<int>(text.size());
}

void Screen::show_number(float value, Ending ending) {
  show_text(printed_form(value), ending);
}

void Screen::line_end() {
  if (!output_is_console_) {
    write_redirected("\r");
    return;
  }
  touch();
  screen_line_end();
  sync_hardware_cursor();
}

// Each character goes through DOS on its own; a CR or LF becomes CR LF, and
// 00h is dropped. The plain characters between them are handed over as one
// run of such writes.
void Screen::write_redirected(std::string_view text) {
  // "AB\nC" goes out as AB, CR LF, C, and output_column_ runs 3, 1, 2. CR and LF are converted
  // separately, so a CR LF pair in the text makes two line ends.
  static constexpr std::uint8_t kCrLf[2] = {'\r', '\n'};
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = next_special(text, start);
    if (end > start) {
      platform_.dos.write_each(
          1, std::span(reinterpret_cast<const std::uint8_t*>(text.data()) + start, end - start));
      output_column_ += static_cast<int>(end - start);
    }
    if (end == text.size()) break;
    if (text[end] != '\0') {
      platform_.dos.write_each(1, kCrLf);
      output_column_ = 1;
    }
    start = end + 1;
  }
}

// Writes to the screen even when standard output is redirected. With `glyph` set, control codes
// are stored as cells instead of acting.
void Screen::put_on_screen(unsigned char ch, bool glyph) {
  touch();
  if (glyph) {
    store(ch);
  } else {
    put_char(ch);
  }
  sync_hardware_cursor();
}

// One character by the character rules: the control codes of printed text
// act, every other code is stored as its glyph.
void Screen::put_char(unsigned char ch) {
  switch (ch) {
    case 0x07:
      bell();
      return;
    case 0x09:
      tab();
      return;
    case 0x0A:
    case 0x0D:
      screen_line_end();
      return;
    case 0x0B:
      row_ = top_;
      column_ = 1;
      return;
    case 0x0C:
      clear_text_area();
      return;
    case 0x1C:
      // Also taken at column_ width_ + 1, where the row is full: the cursor steps to the next row,
      // or stays put on the bottom one.
      if (column_ < width_) {
        ++column_;
      } else if (row_ < bottom_) {
        ++row_;
        column_ = 1;
      }
      return;
    case 0x1D:
      if (column_ > 1) {
        --column_;
      } else if (row_ > top_) {
        --row_;
        column_ = width_;
      }
      return;
    case 0x1E:
      if (row_ > top_) --row_;
      return;
    case 0x1F:
      if (row_ < bottom_) ++row_;
      return;
    default:
      store(ch);
  }
}

void Screen::store(unsigned char ch) {
  // A full row breaks only when another character comes: 80 characters from column 1 leave column_
  // at 81 on the same row. A line end after them therefore adds no empty row.
  if (column_ == width_ + 1) screen_line_end();
  auto cells = platform_.video.cells();
  cells[static_cast<std::size_t>((row_ - 1) * width_ + (column_ - 1))] =
      platform::make_cell(ch, attribute_);
  ++column_;
}

void Screen::tab() {
  // At least one blank is written, up to column 9, 17 and so on: six from column 3, eight from
  // column 9.
  do {
    store(' ');
  } while ((column_ - 1) % 8 != 0);
}

void Screen::clear_text_area() {
  auto cells = platform_.video.cells();
  for (int r = top_; r <= bottom_; ++r) {
    for (int c = 1; c <= width_; ++c) {
      cells[static_cast<std::size_t>((r - 1) * width_ + (c - 1))] =
          platform::make_cell(' ', fill_attribute_);
    }
  }
  row_ = top_;
  column_ = 1;
}

void Screen::screen_line_end() {
  column_ = 1;
  // row_ can be rows_ when place_cursor put it below the text area; the line end brings it back to
  // bottom_. scroll_up takes rows counted from 0.
  if (row_ == bottom_ || row_ == rows_) {
    platform_.video.scroll_up(top_ - 1, bottom_ - 1, fill_attribute_);
    row_ = bottom_;
  } else {
    ++row_;
  }
}

// Moves as screen_line_end does but never scrolls, and leaves the hardware cursor where it was.
void Screen::next_row() {
  column_ = 1;
  row_ = (row_ == bottom_ || row_ == rows_) ? bottom_ : row_ + 1;
}

// Nothing is checked here: store() computes its cell from these values, so the caller keeps them
// within the screen.
void Screen::place_cursor(int row, int column) {
  touch();
  row_ = row;
  column_ = column;
  sync_hardware_cursor();
}

void Screen::sync_hardware_cursor() {
  // The hardware cursor has no place beyond the edge, so a full row shows it on the last column.
  const int column = column_ > width_ ? width_ : column_;
  platform_.video.set_cursor(
      {static_cast<std::uint8_t>(row_ - 1), static_cast<std::uint8_t>(column - 1)});
}

void Screen::bell() {
  platform_.dos.direct_console_output(0x07);
}

void Screen::set_colour(std::span<const std::optional<int>> values) {
  constexpr int kLimits[3] = {31, 15, 15};
  // The whole list is checked before anything is stored, so a rejected call leaves the colours
  // unchanged.
  if (values.empty() || values.size() > 3) raise_error(err::illegal_function_call);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] && (*values[i] < 0 || *values[i] > kLimits[i])) {
      raise_error(err::illegal_function_call);
    }
  }
  if (values[0]) foreground_ = *values[0];
  if (values.size() > 1 && values[1]) background_ = *values[1];
  if (values.size() > 2 && values[2]) border_ = *values[2];

  // Monochrome on these adapters keeps a background only for reverse video, 7 with foreground 0 or
  // 8 (blinking or not). Other backgrounds become 0, and this stays so for later calls.
  if (monochrome_ && platform_.video.adapter() != platform::Adapter::cga &&
      !((background_ & 7) == 7 && (foreground_ & 7) == 0)) {
    background_ = 0;
  }
  // Foregrounds from 16 on set the blink bit: foreground 20 on background 1 gives 80h + 10h + 04h
  // = 94h.
  attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) | ((background_ & 7) << 4) |
                                         (foreground_ & 15));
  // Set before touch(), so a scroll still pending from start-up fills with the new colours.
  fill_attribute_ = attribute_;
  if (!output_is_console_) return;
  touch();
  if (platform_.video.adapter() == platform::Adapter::cga) {
    // The background's bit 3, absent from the attribute, raises the border value: border 2 with
    // background 9 gives 18.
    platform_.video.set_border(static_cast<std::uint8_t>(border_ + ((background_ & 8) ? 16 : 0)));
  }
}

}  // namespace vornel::console
