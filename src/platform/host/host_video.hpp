#pragma once

#include <string>
#include <vector>

#include "platform/host/terminal_session.hpp"
#include "platform/video.hpp"

namespace vornel::platform::host {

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

  explicit TerminalCanvas(TerminalSession& terminal) : terminal_(terminal) {}

  // Starts over a terminal that shows nothing of the program yet, with its
  // cursor at `row` and `column` (-1: not known).
  void reset(int rows, int columns, int width, int row, int column, bool utf8);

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
  void bell() { out("\a"); }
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
  void out(std::string_view bytes);
  static Pen pen_for(Cell look, Pen from);
  void set_pen(Cell look);
  std::string_view glyph(Cell look, char& ascii) const;
  std::string rewrite_to(int column) const;
  void background_for_erase();
  std::string farewell() const;

  TerminalSession& terminal_;
  std::vector<Row> rows_;
  int columns_ = 80;
  int width_ = 80;
  bool utf8_ = true;
  int at_row_ = 0;
  int at_column_ = -1;  // -1: not known, as after the right edge was written
  Pen pen_;
  bool cursor_visible_ = true;
  int cursor_style_ = 0;
  bool touched_ = false;  // anything drawn or changed
  bool unsent_ = false;
};

// The emulated colour adapter in a text mode of 80 columns (40 on a terminal
// narrower than 80) and 25 rows (43 or 50 on a terminal of at least that
// many), mirrored inline onto the controlling terminal.
//
// The cell memory is the truth. The terminal shows a window of the screen,
// as tall as the terminal or the whole screen where the terminal is taller;
// screen row r stands on terminal row r + offset. At start the window is put
// so that the terminal's cursor is the screen's cursor and the window shows
// the bottom of the screen (a taller terminal keeps the screen's top on the
// cursor row when the cursor is too high for that). When the screen scrolls
// from its top row, the window slides down with the text, so the rows stay
// where they are on the terminal; once the window would pass the terminal's
// bottom, the terminal scrolls and history goes into its scrollback. Rows
// that the program has not written are never painted, so the shell's earlier
// output stays. Output is sent when the program waits for a key, when it
// scrolls, and at the end; only what changed is sent. The terminal's size is
// taken once, at start.
class HostVideo : public Video {
 public:
  explicit HostVideo(TerminalSession& terminal);
  ~HostVideo() override;
  HostVideo(const HostVideo&) = delete;
  HostVideo& operator=(const HostVideo&) = delete;

  VideoMode mode() override;
  void set_mode(std::uint8_t mode) override;
  std::uint8_t rows() override;
  Adapter adapter() override { return Adapter::vga; }
  CursorPosition cursor() override;
  void set_cursor(CursorPosition at) override;
  CursorShape cursor_shape() override;
  void set_cursor_shape(CursorShape s) override;
  void scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) override;
  void set_border(std::uint8_t) override {}
  void teletype(std::uint8_t ch) override;
  std::span<Cell> cells() override;

  // Sends what changed and places the terminal's cursor.
  void present();

 private:
  static constexpr CursorShape kStartShape{6, 7};

  void settle();
  bool attach();
  void keep_window();
  void draw();
  void draw_row(int row, int terminal_row);
  void clear_tail(int terminal_row, int from);
  int cursor_style() const;

  TerminalSession& terminal_;
  TerminalCanvas canvas_;
  bool settled_ = false;
  bool attach_tried_ = false;
  int rows_ = 25;
  int columns_ = 80;
  std::vector<Cell> cells_;
  CursorPosition cursor_{24, 0};
  CursorShape shape_ = kStartShape;
  int offset_ = 0;  // the terminal row of screen row 0
};

}  // namespace vornel::platform::host
