#pragma once

#include <vector>

#include "platform/host/terminal_session.hpp"
#include "platform/video.hpp"

namespace vornel::platform::host {

// The emulated colour adapter in an 80-column text mode (40 on a terminal
// narrower than 80), mirrored inline onto the controlling terminal: the
// terminal's current line is the row where the program's output starts, rows
// are never painted before the program writes them, and scrolling pushes
// history into the terminal's scrollback. Only changed cells are sent.
class HostVideo : public Video {
 public:
  explicit HostVideo(TerminalSession& terminal);

  VideoMode mode() override;
  void set_mode(std::uint8_t mode) override;
  std::uint8_t rows() override { return kRows; }
  Adapter adapter() override { return Adapter::vga; }
  CursorPosition cursor() override;
  void set_cursor(CursorPosition at) override;
  CursorShape cursor_shape() override { return shape_; }
  void set_cursor_shape(CursorShape s) override;
  void scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) override;
  void set_border(std::uint8_t) override {}
  void teletype(std::uint8_t ch) override;
  std::span<Cell> cells() override;

  // Sends what changed in the cell memory and places the terminal cursor.
  void present();

 private:
  static constexpr std::uint8_t kRows = 25;

  bool start();
  void send_cell(std::size_t index);
  void move_to(int row, int column);
  void scroll_terminal();

  TerminalSession& terminal_;
  bool started_ = false;
  std::uint8_t columns_ = 80;
  std::vector<Cell> cells_;
  std::vector<Cell> shown_;    // what the terminal shows of each cell
  std::vector<bool> painted_;  // rows the program has written
  CursorPosition cursor_{kRows - 1, 0};
  CursorShape shape_{6, 7};
  int term_row_ = kRows - 1;  // terminal cursor, in cell coordinates
  int term_column_ = 0;
  int lowest_row_ = kRows - 1;  // lowest row the terminal has reached
  std::uint8_t term_attribute_ = 0x07;
};

}  // namespace vornel::platform::host
