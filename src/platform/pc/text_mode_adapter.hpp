#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/video.hpp"

namespace vornel::platform::pc {

// The colour text mode of a width: mode 1 for 40 columns, 3 for 80.
inline constexpr VideoMode colour_text_mode(std::uint8_t columns) {
  return {static_cast<std::uint8_t>(columns == 40 ? 1 : 3), columns};
}

// What a text-mode adapter holds: the cell memory of the screen, row by row,
// the cursor and the border colour.
struct TextScreen {
  VideoMode mode;
  int rows = 25;
  std::vector<Cell> cells;
  CursorPosition cursor;
  CursorShape shape;
  std::uint8_t border = 0;
};

// The PC colour adapter in a text mode, as the video BIOS drives it: the
// cell memory, the cursor and the teletype. An adapter that shows the screen
// somewhere, or one that is watched, acts on the hooks.
class TextModeAdapter : public Video {
 public:
  TextModeAdapter(std::uint8_t columns, std::uint8_t rows);

  VideoMode mode() final;
  void set_mode(std::uint8_t mode) final;
  std::uint8_t rows() final;
  Adapter adapter() override { return Adapter::vga; }
  CursorPosition cursor() final;
  void set_cursor(CursorPosition at) final;
  CursorShape cursor_shape() final;
  void set_cursor_shape(CursorShape s) final;
  void scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) final;
  void set_border(std::uint8_t colour) final;
  void teletype(std::uint8_t ch) final;
  std::span<Cell> cells() final;

 protected:
  // The cell that the memory starts with and a mode set clears it to.
  static constexpr Cell kBlank = make_cell(' ', 0x07);
  static constexpr CursorShape kStartShape{6, 7};

  // Every operation begins here: the first one runs on_first_use.
  void use();
  bool used() const { return used_; }
  // The screen as it stands, read without a first use.
  const TextScreen& screen() const { return screen_; }
  // The adapter as a program finds it at start: in `mode`, with `rows` rows
  // of blanks and the cursor at the top left.
  void start_in(VideoMode mode, std::uint8_t rows);

  // Before the first operation; the adapter may take its size here.
  virtual void on_first_use() {}
  // Around a scroll of rows top..bottom, both on the screen.
  virtual void on_about_to_scroll(int /*top*/, int /*bottom*/) {}
  virtual void on_scrolled(int /*top*/, int /*bottom*/) {}
  // The teletype got a BEL.
  virtual void on_bell() {}

 private:
  void line_feed();

  TextScreen screen_;
  bool used_ = false;
};

}  // namespace vornel::platform::pc
