#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/charset.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "platform/terminal/tracked_output.hpp"
#include "platform/video.hpp"

namespace vornel::platform::terminal {

// What the terminal shows, as far as the program knows it, and the bytes
// that change it. Rows and columns count from 0 at the top left of the
// terminal window; `width` columns of each row can hold cells of the
// adapter, and a terminal wider than that has the rest of each row beyond.
// A cell is kept as its look: what a viewer sees (a blank shows only its
// background).
class TerminalCanvas {
 public:
  // A cell that the program has not drawn: whatever the terminal had there.
  static constexpr Cell kUnknown = 0;
  // An erased cell, which looks as a blank on black does.
  static constexpr Cell kErased = make_cell(' ', 0x00);

  explicit TerminalCanvas(TerminalOutput& output) : output_(output) {}

  // Starts over a terminal that shows nothing of the program yet, with its
  // cursor at `row` and `column` (-1: not known).
  void reset(int rows, int columns, int width, int row, int column, Charset charset);

  int rows() const { return static_cast<int>(rows_.size()); }
  int columns() const { return columns_; }
  int width() const { return width_; }
  Cell shown(int row, int column) const { return rows_[row].cells[column]; }
  // The program has drawn on the row.
  bool taken(int row) const { return rows_[row].taken; }
  // The part of the row beyond the width still holds what the terminal had.
  bool rest_unknown(int row) const { return rows_[row].rest_unknown; }

  void draw(int row, int column, Cell look);
  // Erases the row from `column` to the terminal's right edge.
  void erase_rest(int row, int column);
  // Scrolls the whole terminal up (history goes into the scrollback) or down.
  void scroll_up(int lines);
  void scroll_down(int lines);
  void move_to(int row, int column);
  // The cursor shown or hidden, in a DECSCUSR style (0: the terminal's own).
  void set_cursor(bool visible, int style);
  // The style the terminal's own cursor has, where the terminal told it: what
  // style 0 stands for, and what the farewell gives back.
  void set_own_cursor_style(int style) { own_cursor_style_ = style; }
  void bell();
  // Sends what was drawn, and leaves the farewell that fits the terminal as
  // it then is.
  void flush();

 private:
  struct Row {
    std::vector<Cell> cells;
    bool taken = false;
    bool rest_unknown = false;
  };
  // The SGR state of the terminal: colour numbers of the PC palette, -1 for
  // the terminal's default colour.
  struct Pen {
    int foreground = -1;
    int background = -1;
    bool blink = false;
    bool known = false;
  };

  Row erased_row() const;
  static Pen pen_for(Cell look, Pen from);
  void set_pen(Cell look);
  std::string_view glyph(Cell look, char& byte) const;
  std::string rewrite_to(int column) const;
  void background_for_erase();
  std::string farewell() const;

  TrackedOutput output_;
  std::vector<Row> rows_;
  int columns_ = 80;
  int width_ = 80;
  Charset charset_ = Charset::utf8;
  int at_row_ = 0;
  int at_column_ = -1;  // -1: not known, as after the right edge was written
  Pen pen_;
  bool cursor_visible_ = true;
  int cursor_style_ = 0;
  int own_cursor_style_ = 0;
};

}  // namespace vornel::platform::terminal
