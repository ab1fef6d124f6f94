#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vornel::platform::windows {

// What the console does for the player, in the console's own terms. Rows
// and columns count from 0 at the top left of the console's window.
class ConsoleCells {
 public:
  virtual ~ConsoleCells() = default;
  // The window's size: rows and columns.
  virtual std::pair<int, int> window_size() const = 0;
  // Characters with one attribute (the PC's: foreground in the low four
  // bits, background in the high four), from `column` of `row` on.
  virtual void write(int row, int column, std::u16string_view text, std::uint16_t attribute) = 0;
  // `count` blanks in the attribute, from `column` of `row` on.
  virtual void fill(int row, int column, int count, std::uint16_t attribute) = 0;
  // The window's rows move up one, the top one into the console's history,
  // and a blank row comes in at the bottom.
  virtual void scroll_up() = 0;
  // The window's rows move down one, a row of blanks in the attribute comes
  // in at the top.
  virtual void scroll_down(std::uint16_t attribute) = 0;
  virtual void place_cursor(int row, int column) = 0;
  // The cursor shown or hidden, in a DECSCUSR style (0: the console's own).
  virtual void set_cursor_look(bool visible, int style) = 0;
  virtual void bell() = 0;
};

// Plays the screen's terminal bytes (UTF-8 text with the escape sequences
// that the terminal canvas sends) on a console through its cell services,
// so that a console that is not a terminal shows what a terminal would:
//   text           written in the current colours; a character past the
//                  right edge goes to the start of the next row first
//   CR, LF, BS     to the start of the row; one row down, the window
//                  scrolling up from its bottom row; one column left
//   BEL            the bell
//   ESC M          one row up, the window scrolling down from its top row
//   CSI n A B C D  up, down, right, left (at least one, within the window)
//   CSI n G        to column n; CSI r ; c H to row r, column c
//   CSI n X        n cells erased from the cursor on, which stays
//   CSI K, CSI J   erased to the end of the row, of the window, in the
//                  current background
//   CSI ... m      colours: 0 (the console's own), 30-37, 90-97, 39, 40-47,
//                  100-107, 49; the others are passed over
//   CSI ? 25 h/l   the cursor shown, hidden; CSI n SP q its style
// Every other sequence and control string (OSC, DCS, ESC = ...) is passed
// over whole. The cursor is placed once the bytes are played.
class ConsolePlayer {
 public:
  // `own_attribute` is the console's own colours, which the default
  // foreground and background stand for.
  ConsolePlayer(ConsoleCells& cells, std::uint16_t own_attribute)
      : cells_(cells), own_attribute_(own_attribute) {}

  // The console's cursor stands here now (after the console was looked at
  // anew).
  void cursor_is_at(int row, int column) {
    row_ = row;
    column_ = column;
  }

  void play(std::string_view bytes);

 private:
  void play_escape(std::string_view bytes, std::size_t& i);
  void play_csi(std::string_view parameters, char final_byte);
  void play_sgr(std::string_view parameters);
  void put(char16_t ch);
  void write_out();
  void line_feed();
  std::uint16_t attribute() const;

  ConsoleCells& cells_;
  std::uint16_t own_attribute_;
  int rows_ = 25;
  int columns_ = 80;
  int row_ = 0;
  int column_ = 0;
  int foreground_ = -1;  // a PC colour, -1 for the console's own
  int background_ = -1;
  bool visible_ = true;
  int style_ = 0;
  bool look_changed_ = false;
  // Characters waiting to be written together, from run_column_ of row_.
  std::u16string run_;
  int run_column_ = 0;
};

}  // namespace vornel::platform::windows
