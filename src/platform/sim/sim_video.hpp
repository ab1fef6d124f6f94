#pragma once

#include <string>
#include <vector>

#include "platform/video.hpp"

namespace vornel::platform::sim {

// An in-memory adapter: the cell memory and cursor are there to inspect.
class SimVideo : public Video {
 public:
  SimVideo(std::uint8_t columns = 80, std::uint8_t rows = 25);

  VideoMode mode() override { return mode_; }
  void set_mode(std::uint8_t mode) override;
  std::uint8_t rows() override { return rows_; }
  Adapter adapter() override { return adapter_; }
  CursorPosition cursor() override { return cursor_; }
  void set_cursor(CursorPosition at) override { cursor_ = at; }
  CursorShape cursor_shape() override { return shape_; }
  void set_cursor_shape(CursorShape s) override { shape_ = s; }
  void scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) override;
  void set_border(std::uint8_t colour) override { border_ = colour; }
  void teletype(std::uint8_t ch) override;
  std::span<Cell> cells() override { return cells_; }

  // For tests.
  void set_adapter(Adapter a) { adapter_ = a; }
  void set_mode_for_start(VideoMode m) { mode_ = m; }
  // The characters of a zero-based row, trailing blanks removed.
  std::string row_text(int row) const;
  std::uint8_t attribute_at(int row, int column) const;
  int bells() const { return bells_; }
  int scrolls() const { return scrolls_; }
  std::uint8_t border() const { return border_; }

 private:
  VideoMode mode_;
  std::uint8_t rows_;
  Adapter adapter_ = Adapter::vga;
  std::vector<Cell> cells_;
  CursorPosition cursor_{};
  CursorShape shape_{6, 7};
  std::uint8_t border_ = 0;
  int bells_ = 0;
  int scrolls_ = 0;
};

}  // namespace vornel::platform::sim
