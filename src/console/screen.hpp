#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/print_ending.hpp"
#include "platform/platform.hpp"

namespace vornel::console {

// The console as an output device: cursor, rows, colours, and the choice
// between the screen and redirected standard output. Rows and columns are
// counted from 1.
class Screen {
 public:
  explicit Screen(platform::Platform platform);

  // Start-up: the screen state from the video BIOS (nothing is written), and
  // whether standard output and input are the console.
  void read_screen_state();
  void test_console();

  bool output_is_console() const { return output_is_console_; }
  bool input_is_console() const { return input_is_console_; }
  bool screen_used() const { return screen_used_; }

  // Print items: the fit rule, the characters, then the ending.
  void show_text(std::string_view text, base::Ending ending);
  void show_number(float value, base::Ending ending);
  void line_end();

  // One character on the screen by the character rules (the line editor's
  // echo, which shows every code but 0Dh as its glyph when `glyph` is set).
  void put_on_screen(unsigned char ch, bool glyph);
  void place_cursor(int row, int column);
  void bell();
  // Foreground, background, border, each present or not; error 5 for a
  // value out of range or an empty list.
  void set_colour(std::span<const std::optional<int>> values);
  void next_row();

  int row() const { return row_; }
  int column() const { return column_; }
  int width() const { return width_; }
  int top() const { return top_; }
  int bottom() const { return bottom_; }
  std::uint8_t attribute() const { return attribute_; }

  // The hardware cursor visible or hidden, in the given shape.
  void show_cursor(platform::CursorShape shape);
  void hide_cursor();
  // Termination: the hardware cursor at the console cursor, in the shape
  // found at start.
  void give_back_cursor();

 private:
  void touch();
  void fit(std::size_t length);
  bool fits_plainly(std::string_view text) const;
  void copy_to_row(std::string_view text);
  void put_char(unsigned char ch);
  void write_redirected(std::string_view text);
  void screen_line_end();
  void store(unsigned char ch);
  void sync_hardware_cursor();
  void tab();
  void clear_text_area();

  platform::Platform platform_;
  int row_ = 1;
  int column_ = 1;
  int width_ = 80;
  int rows_ = 25;
  int top_ = 1;
  int bottom_ = 24;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t attribute_ = 0x07;
  std::uint8_t fill_attribute_ = 0x07;
  int output_column_ = 1;
  bool output_is_console_ = true;
  bool input_is_console_ = true;
  bool screen_used_ = false;
  bool scroll_pending_ = false;
  bool mode_switch_pending_ = false;
  bool monochrome_ = false;
  bool cursor_hidden_ = false;
  platform::CursorShape saved_shape_{};
};

}  // namespace vornel::console
