#pragma once

#include "platform/pc/text_mode_adapter.hpp"
#include "platform/terminal/charset.hpp"
#include "platform/terminal/console_terminal.hpp"
#include "platform/terminal/plain_terminal.hpp"
#include "platform/terminal/terminal_canvas.hpp"

namespace vornel::platform::terminal {

// What the terminal can show, as the environment tells it.
struct TerminalKind {
  Charset charset = Charset::utf8;  // what the glyphs are written in
  bool plain = false;               // no escape sequences: written as a teletype
  bool osc = true;  // takes OSC sequences (the cursor's colour); the Linux console does not
};

// The emulated colour adapter in a text mode of 80 columns (40 on a terminal
// narrower than 80) and 25 rows (43 or 50 on a terminal of at least that
// many), mirrored inline onto the console terminal.
//
// The cell memory is the truth. The terminal shows a window of the screen,
// as tall as the terminal or the whole screen where the terminal is taller;
// screen row r stands on terminal row r + offset. At start the window is put
// so that the terminal's cursor is the screen's cursor and the window shows
// the bottom of the screen (a taller terminal keeps the screen's top on the
// cursor row when the cursor is too high for that). When the screen scrolls
// from its top row, the window slides down with the text, so the rows stay
// where they are on the terminal; once the window would pass the terminal's
// bottom, the terminal scrolls and history goes into its scrollback.
//
// The program's rows of the terminal run from the cursor's row at start to
// the lowest row that the cursor or a written cell has reached (see
// TerminalCanvas). They are painted whole, blanks in their colours
// too, so that the screen stands as one block in the PC's colours whatever
// the terminal's own are; the rest of the terminal is never painted, so the
// shell's earlier output stays, and beyond the screen's width the terminal
// keeps its default colours. Output is sent when the program waits for a
// key, when it scrolls, and at the end; only what changed is sent. The
// screen's size is fixed at start; where the terminal is narrower, the rows
// are cut at its right edge, so the terminal never wraps one.
//
// When the terminal's picture is lost (its window was resized, or the shell
// had it while the program was stopped), the canvas starts over as at start,
// from the cursor position the terminal reports; the terminal is erased from
// where the first of the program's rows now goes, and they are all drawn
// again.
//
// A plain terminal, one that cannot place its cursor, gets no escape
// sequence at all: the rows are written to it as to a teletype (see
// PlainTerminal), and the screen's cursor starts at the beginning of its
// bottom row, as where a terminal does not report its cursor.
class TerminalVideo : public pc::TextModeAdapter {
 public:
  explicit TerminalVideo(ConsoleTerminal& terminal, TerminalKind kind = {});
  ~TerminalVideo() override;
  TerminalVideo(const TerminalVideo&) = delete;
  TerminalVideo& operator=(const TerminalVideo&) = delete;

  // Sends what changed and places the terminal's cursor.
  void present();

  // After a resize: the screen drawn again at the terminal's new size, the
  // cursor's row on the terminal's cursor, where it stood.
  void redraw_resized();
  // After the shell had the terminal: the program's rows so far drawn again
  // from the terminal's cursor on, below what the shell wrote meanwhile.
  void redraw_below();

 private:
  void on_first_use() override;
  void on_about_to_scroll(int top, int bottom) override;
  void on_scrolled(int top, int bottom) override;
  void on_bell() override;

  bool attach();
  bool shown() const;
  std::pair<int, int> restart_canvas();
  void restart_plain(int row);
  std::pair<int, int> program_rows() const;
  void redraw_canvas(int row);
  int first_row_written() const;
  bool slides_window(int top);
  void keep_window();
  void draw();
  void draw_row(int row, int terminal_row);
  int trailing_blanks(const Cell* cells, int terminal_row) const;
  int cursor_style() const;
  int cursor_colour() const;

  ConsoleTerminal& terminal_;
  TerminalCanvas canvas_;
  PlainTerminal plain_;
  TerminalKind kind_;
  bool attach_tried_ = false;
  int offset_ = 0;  // the terminal row of screen row 0
};

}  // namespace vornel::platform::terminal
