#pragma once

#include <windows.h>

#include "platform/windows/console_player.hpp"

namespace vornel::platform::windows {

// The cell services of a Windows console's screen buffer, counted from the
// top of its window as it stood when last looked at (at the start, after a
// resize, after a scroll): the window of a console with a history moves
// down its buffer as lines scroll into that history.
class WinConsoleCells final : public ConsoleCells {
 public:
  explicit WinConsoleCells(HANDLE output) : output_(output) { look_again(); }

  // The window's place in the buffer and its size, read anew.
  void look_again();
  // The console's own cursor at the start, given back with style 0.
  void keep_own_cursor(const CONSOLE_CURSOR_INFO& info) { own_cursor_ = info; }

  std::pair<int, int> window_size() const override { return {rows_, columns_}; }
  void write(int row, int column, std::u16string_view text, std::uint16_t attribute) override;
  void fill(int row, int column, int count, std::uint16_t attribute) override;
  void scroll_up() override;
  void scroll_down(std::uint16_t attribute) override;
  void place_cursor(int row, int column) override;
  void set_cursor_look(bool visible, int style) override;
  void bell() override;

 private:
  COORD at(int row, int column) const;

  HANDLE output_;
  CONSOLE_CURSOR_INFO own_cursor_{25, TRUE};
  SMALL_RECT window_{0, 0, 79, 24};
  int rows_ = 25;
  int columns_ = 80;
};

}  // namespace vornel::platform::windows
