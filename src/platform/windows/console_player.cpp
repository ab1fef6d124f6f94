/*
 * Turns terminal bytes into calls on a console's cells, keeping the cursor, colours and cursor
 * look as its own state between calls. Plain characters gather in a run through put, while control
 * bytes and escape sequences first write that run out and then change the state. The order matters
 * because the run is written with the row and colours in force at that moment. The cursor is
 * placed and its look set only at the end of play.
 */
#include "platform/windows/console_player.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>

namespace vornel::platform::windows {

namespace {

constexpr char kEsc = '\x1b';

// The PC's colour numbers of the ANSI colours 0 to 7 (and the other way
// round: the order is its own inverse).
constexpr int kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of a parameter string such as "1;40"; an empty one is 0.
std::vector<int> numbers_of(std::string_view parameters) {
  // An empty field or a number too large for int leaves n at 0, so "5;" gives 5 and 0. There is at
  // least one entry, which callers rely on when they read the first.
  std::vector<int> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    int n = 0;
    std::from_chars(parameters.data() + start, parameters.data() + end, n);
    numbers.push_back(n);
    if (end == parameters.size()) return numbers;
    start = end + 1;
  }
}

// The length of the UTF-8 character that `lead` starts; 0 for a byte that
// starts none.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Expects a whole character of one to four bytes; the mask drops the length bits of the lead. For
// C3 A9, C3h & 1Fh is 3, and 3 << 6 | 29h gives E9h, é.
char32_t utf8_character(std::string_view bytes) {
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t ch = static_cast<unsigned char>(bytes[0]) & kLeadMask[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    ch = ch << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return ch;
}

}  // namespace

void ConsolePlayer::play(std::string_view bytes) {
  // The window may have been resized since the last call, so the row is pulled inside its present
  // size. The column is left alone: column_ equal to columns_ means that a wrap is still due.
  std::tie(rows_, columns_) = cells_.window_size();
  row_ = std::clamp(row_, 0, rows_ - 1);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == kEsc) {
      play_escape(bytes, i);
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      write_out();
      if (byte == '\r') column_ = 0;
      if (byte == '\n') line_feed();
      // With a wrap due the cursor counts as in the last column: from 80 of 80 it goes to 78.
      if (byte == '\b') column_ = std::max(0, std::min(column_, columns_ - 1) - 1);
      if (byte == '\a') cells_.bell();
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(byte);
    // A character cut off at the end is not kept for the next call, so each call needs whole
    // characters.
    if (length == 0 || i + length > bytes.size()) {
      ++i;
      continue;
    }
    const char32_t ch = utf8_character(bytes.substr(i, length));
    // One UTF-16 unit fills one cell; a character above FFFFh is passed over and the cursor stays.
    if (ch <= 0xFFFF) put(static_cast<char16_t>(ch));
    i += length;
  }
  write_out();
  if (look_changed_) cells_.set_cursor_look(visible_, style_);
  look_changed_ = false;
  // Only the shown cursor is held to the last column; column_ keeps a due wrap for the next call.
  cells_.place_cursor(row_, std::min(column_, columns_ - 1));
}

// An escape sequence or control string from bytes[i], passed over whole
// when it is not one the player knows; i is left after it.
void ConsolePlayer::play_escape(std::string_view bytes, std::size_t& i) {
  write_out();
  if (i + 1 >= bytes.size()) {
    i = bytes.size();
    return;
  }
  const char kind = bytes[i + 1];
  if (kind == '[') {
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    // For ESC [ 3 1 m the parameters are "31" and the final byte is m. Without a final byte i ends
    // up past the size, which ends the loop in play.
    if (end < bytes.size()) play_csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
    i = end + 1;
  } else if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    // A control string, up to BEL or ST.
    std::size_t end = i + 2;
    while (end < bytes.size() && bytes[end] != '\a' &&
           !(bytes[end] == kEsc && end + 1 < bytes.size() && bytes[end + 1] == '\\')) {
      ++end;
    }
    i = end + (end < bytes.size() && bytes[end] == kEsc ? 2 : 1);
  } else {
    if (kind == 'M') {
      if (row_ == 0) {
        cells_.scroll_down(attribute());
      } else {
        --row_;
      }
    }
    i += 2;
  }
}

void ConsolePlayer::play_csi(std::string_view parameters, char final_byte) {
  if (parameters == "?25") {
    if (final_byte == 'h' || final_byte == 'l') {
      visible_ = final_byte == 'h';
      look_changed_ = true;
    }
    return;
  }
  if (parameters.ends_with(' ') && final_byte == 'q') {
    style_ = numbers_of(parameters.substr(0, parameters.size() - 1))[0];
    look_changed_ = true;
    return;
  }
  // Private and intermediate forms (modes of the terminal) mean nothing here.
  if (std::any_of(parameters.begin(), parameters.end(),
                  [](char c) { return c != ';' && (c < '0' || c > '9'); })) {
    return;
  }
  const std::vector<int> n = numbers_of(parameters);
  // A missing or zero parameter counts as one. Positions come in from 1, so CSI 5;10 H gives row 4
  // and column 9.
  const int count = std::max(1, n[0]);
  switch (final_byte) {
    case 'A':
      row_ = std::max(0, row_ - count);
      break;
    case 'B':
      row_ = std::min(rows_ - 1, row_ + count);
      break;
    case 'C':
      column_ = std::min(columns_ - 1, column_ + count);
      break;
    case 'D':
      column_ = std::max(0, std::min(column_, columns_ - 1) - count);
      break;
    case 'G':
      column_ = std::min(columns_ - 1, count - 1);
      break;
    case 'H':
    case 'f':
      row_ = std::min(rows_ - 1, count - 1);
      column_ = std::min(columns_ - 1, std::max(1, n.size() > 1 ? n[1] : 1) - 1);
      break;
    case 'X':
      if (column_ < columns_) {
        cells_.fill(row_, column_, std::min(count, columns_ - column_), attribute());
      }
      break;
    case 'K':
      if (n[0] == 0 && column_ < columns_) {
        cells_.fill(row_, column_, columns_ - column_, attribute());
      }
      break;
    case 'J':
      if (n[0] == 0) {
        if (column_ < columns_) cells_.fill(row_, column_, columns_ - column_, attribute());
        for (int r = row_ + 1; r < rows_; ++r) cells_.fill(r, 0, columns_, attribute());
      }
      break;
    case 'm':
      play_sgr(parameters);
      break;
    default:
      break;
  }
}

// An empty string reads as 0, so CSI m resets the colours. 31 gives foreground 4, and 94 gives 1 +
// 8 = 9.
void ConsolePlayer::play_sgr(std::string_view parameters) {
  for (const int p : numbers_of(parameters)) {
    if (p == 0) {
      foreground_ = background_ = -1;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kPcColourOfAnsi[p - 30];
    } else if (p >= 90 && p <= 97) {
      foreground_ = kPcColourOfAnsi[p - 90] + 8;
    } else if (p == 39) {
      foreground_ = -1;
    } else if (p >= 40 && p <= 47) {
      background_ = kPcColourOfAnsi[p - 40];
    } else if (p >= 100 && p <= 107) {
      background_ = kPcColourOfAnsi[p - 100] + 8;
    } else if (p == 49) {
      background_ = -1;
    }
  }
}

// Foreground 12 on background 1 makes 1Ch; a colour of -1 takes its four bits from own_attribute_.
std::uint16_t ConsolePlayer::attribute() const {
  const int foreground = foreground_ < 0 ? own_attribute_ & 0x0F : foreground_;
  const int background = background_ < 0 ? own_attribute_ >> 4 & 0x0F : background_;
  return static_cast<std::uint16_t>(foreground | background << 4);
}

// A character at the cursor; past the right edge it goes to the next row,
// as on a terminal that wraps.
void ConsolePlayer::put(char16_t ch) {
  // The wrap waits for the next character, so filling the last cell of the bottom row does not
  // scroll yet. The run goes out before line_feed changes row_ or moves the rows.
  if (column_ >= columns_) {
    write_out();
    column_ = 0;
    line_feed();
  }
  if (run_.empty()) run_column_ = column_;
  run_ += ch;
  ++column_;
}

void ConsolePlayer::write_out() {
  if (run_.empty()) return;
  cells_.write(row_, run_column_, run_, attribute());
  run_.clear();
}

void ConsolePlayer::line_feed() {
  if (row_ < rows_ - 1) {
    ++row_;
  } else {
    cells_.scroll_up();
  }
}

}  // namespace vornel::platform::windows
