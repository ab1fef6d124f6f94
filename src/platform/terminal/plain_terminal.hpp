#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/text_mode_adapter.hpp"
#include "platform/terminal/charset.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "platform/terminal/tracked_output.hpp"

namespace vornel::platform::terminal {

// A terminal that cannot place its cursor, written as a teletype: it gets
// characters, CR, LF, BS and BEL, never an escape sequence, so it shows no
// colours and no cursor shape.
//
// The line the terminal writes on stands for one row of the screen, and
// follows that row as the program changes it: BS takes the cursor left, the
// characters that stand there, written again, take it right, and blanks go
// over characters that are gone (BS, blank, BS at the end of the line). The
// line always stands for the cursor's row: the rows down to it are written
// out, each on a new line (CR LF). A line above cannot be reached again, so
// the cursor going up starts a new line that shows its row once more. As on
// the mirrored screen, a scroll from the top row takes the line's row up
// with the text, and rows above the first one the line stood for are never
// written.
class PlainTerminal {
 public:
  explicit PlainTerminal(TerminalOutput& output) : output_(output) {}

  // Starts on a line that shows nothing of the program yet, standing for
  // screen row `row`, in a column not known. `width` columns of each row are
  // shown, on a terminal `columns` wide.
  void reset(int row, int width, int columns, Charset charset);

  // Writes the rows down to the cursor's, and puts the terminal's cursor in
  // the screen cursor's column.
  void show(const pc::TextScreen& screen);
  // Before a scroll from the top row: that row leaves the screen, so it is
  // written now where the line has not passed it.
  void before_scroll(const pc::TextScreen& screen);
  // After it, the line's row has moved up with the text.
  void scrolled() { --row_; }
  void bell();
  // The line is ended where it holds anything, so that what comes next
  // starts on a line of its own.
  void end_line();
  // Sends what was written, and leaves the farewell: the line ended when it
  // holds anything.
  void flush();

 private:
  void down_to(const pc::TextScreen& screen, int row);
  void update(const pc::TextScreen& screen);
  void move_to(const pc::TextScreen& screen, int column);
  void write(const pc::TextScreen& screen, int from, int to);
  void new_line();
  std::uint8_t wanted(const pc::TextScreen& screen, int column) const;
  std::uint8_t shown(int column) const;
  std::string text(const pc::TextScreen& screen, int from, int to) const;
  bool holds_text() const;
  std::string farewell() const;

  TrackedOutput output_;
  int row_ = 0;                      // the screen row of the line; -1: one scrolled off
  std::vector<std::uint8_t> shown_;  // the characters written on the line, from its start
  int column_ = -1;  // -1: not known, as at start and after the right edge was written
  int width_ = 80;
  int columns_ = 80;
  Charset charset_ = Charset::utf8;
};

}  // namespace vornel::platform::terminal
