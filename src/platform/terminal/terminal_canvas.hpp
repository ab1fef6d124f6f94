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
// background, which is set as any other colour, black too).
//
// The program's rows are those from the row its output started on down to
// the lowest one it has reached; they move up with the rest as the terminal
// scrolls. Rows above them, and below, are the terminal's own.
class TerminalCanvas {
 public:
  // A cell that the program has not drawn: whatever the terminal had there.
  static constexpr Cell kUnknown = 0;
  // An erased cell, a blank in the terminal's default colours. Neither is a
  // look: a look's character is never 00h.
  static constexpr Cell kErased = make_cell(0x00, 0x01);

  // `colours_cursor`: the terminal takes the cursor's colour (OSC 12).
  explicit TerminalCanvas(TerminalOutput& output, bool colours_cursor = true)
      : output_(output), colours_cursor_(colours_cursor) {}

  // Starts over a terminal that shows nothing of the program yet, with its
  // cursor at `row` and `column` (-1: not known); the program's rows start
  // on the cursor's.
  void reset(int rows, int columns, int width, int row, int column, Charset charset);

  int rows() const { return static_cast<int>(rows_.size()); }
  int columns() const { return columns_; }
  int width() const { return width_; }
  Cell shown(int row, int column) const { return rows_[row].cells[column]; }
  // The part of the row beyond the width still holds what the terminal had.
  bool rest_unknown(int row) const { return rows_[row].rest_unknown; }

  // The first and the last of the program's rows; the first is above the
  // terminal's top once it has scrolled away.
  int first_program_row() const { return first_program_row_; }
  int last_program_row() const { return last_program_row_; }
  bool program_row(int row) const { return row >= first_program_row_ && row <= last_program_row_; }
  // The shell's text left of where the program started, on the row it
  // started on: `columns` cells of terminal row `row` that stay the shell's
  // until the program draws something of its own there.
  void keep_shell_text(int row, int columns) {
    shell_row_ = row;
    shell_columns_ = columns;
  }
  // How many cells of the row are kept so: 0 but on the start row.
  int shell_columns(int row) const { return row == shell_row_ ? shell_columns_ : 0; }
  // The cell still shows the shell's text and nothing of the program's.
  bool shell_cell(int row, int column) const {
    return column < shell_columns(row) && shown(row, column) == kUnknown;
  }
  // The program's rows grow to hold `row`, when it is on the terminal.
  void take_row(int row);
  // The program's rows are these, the first above the terminal's top where
  // it is negative (after a restart, rows that are out of sight stay the
  // program's).
  void take_rows(int first, int last) {
    first_program_row_ = first;
    last_program_row_ = last;
  }

  void draw(int row, int column, Cell look);
  // `count` cells from `column` on show the blank `look`, erased in its
  // background rather than written, so that no terminal takes them for
  // text; the cursor stays at `column`.
  void erase_to_blanks(int row, int column, int count, Cell look);
  // Erases the row from `column` to the terminal's right edge, in the
  // terminal's default colours.
  void erase_rest(int row, int column);
  // Erases the terminal from the start of `row` to its bottom, in its
  // default colours.
  void erase_from(int row);
  // Scrolls the whole terminal up (history goes into the scrollback) or down.
  void scroll_up(int lines);
  void scroll_down(int lines);
  void move_to(int row, int column);
  // The cursor shown or hidden, in a DECSCUSR style (0: the terminal's own)
  // and, where it is shown, in colour 0 to 15 of the PC palette.
  void set_cursor(bool visible, int style, int colour);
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
    bool rest_unknown = false;
  };
  // The cursor's colour: the terminal's own, or one that was set before the
  // canvas started over and that the terminal may still show.
  static constexpr int kOwnColour = -1;
  static constexpr int kColourNotKnown = -2;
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
  int lowest_row_drawn() const;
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
  bool colours_cursor_ = true;
  int cursor_colour_ = kOwnColour;
  int first_program_row_ = 0;
  int last_program_row_ = 0;
  int shell_row_ = 0;
  int shell_columns_ = 0;
};

}  // namespace vornel::platform::terminal
