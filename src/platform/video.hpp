#pragma once

#include <cstdint>
#include <span>

namespace vornel::platform {

// A text-mode cell: the character code in the low byte, its attribute in the
// high byte, as the adapter's memory holds it.
using Cell = std::uint16_t;

inline constexpr Cell make_cell(std::uint8_t ch, std::uint8_t attribute) {
  return static_cast<Cell>(ch | (attribute << 8));
}
inline constexpr std::uint8_t cell_char(Cell c) {
  return static_cast<std::uint8_t>(c & 0xFF);
}
inline constexpr std::uint8_t cell_attribute(Cell c) {
  return static_cast<std::uint8_t>(c >> 8);
}

// Cursor position, zero-based as the video BIOS keeps it.
struct CursorPosition {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
};

// Cursor shape: start and end scan lines; bit 5 of the start hides it.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
};

inline constexpr CursorShape kHiddenCursor{0x27, 0x07};

struct VideoMode {
  std::uint8_t mode = 3;
  std::uint8_t columns = 80;
};

enum class Adapter : std::uint8_t { cga, vga };

// The video BIOS (interrupt 10h) and the text-mode cell memory of display
// page 0. Rows and columns are zero-based here.
class Video {
 public:
  virtual ~Video() = default;

  virtual VideoMode mode() = 0;                      // 0Fh
  virtual void set_mode(std::uint8_t mode) = 0;      // 00h: clears the screen
  virtual std::uint8_t rows() = 0;                   // 11h/30h: rows of the screen
  virtual Adapter adapter() = 0;                     // display combination
  virtual CursorPosition cursor() = 0;               // 03h
  virtual void set_cursor(CursorPosition at) = 0;    // 02h
  virtual CursorShape cursor_shape() = 0;            // 03h
  virtual void set_cursor_shape(CursorShape s) = 0;  // 01h
  // 06h: scrolls rows top..bottom (inclusive, full width) up by one, the new
  // bottom row blank in the fill attribute.
  virtual void scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) = 0;
  virtual void set_border(std::uint8_t colour) = 0;  // 0Bh
  // 0Eh, as the DOS console device uses it: the character at the cursor,
  // with CR, LF, BEL and BS acting as on a teletype, scrolling the screen.
  virtual void teletype(std::uint8_t ch) = 0;
  // The cell memory, rows × columns cells.
  virtual std::span<Cell> cells() = 0;
};

}  // namespace vornel::platform
