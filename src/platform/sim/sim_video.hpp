#pragma once

#include <string>

#include "platform/pc/text_mode_adapter.hpp"

namespace vornel::platform::sim {

// An in-memory adapter: the cell memory and cursor are there to inspect.
class SimVideo : public pc::TextModeAdapter {
 public:
  SimVideo(std::uint8_t columns = 80, std::uint8_t rows = 25)
      : pc::TextModeAdapter(columns, rows) {}

  Adapter adapter() override { return adapter_; }

  // For tests.
  void set_adapter(Adapter a) { adapter_ = a; }
  // Starts over in the given mode: the screen blank, the cursor home.
  void set_mode_for_start(VideoMode m) { start_in(m, static_cast<std::uint8_t>(screen().rows)); }
  // The characters of a zero-based row, trailing blanks removed.
  std::string row_text(int row) const;
  std::uint8_t attribute_at(int row, int column) const;
  int bells() const { return bells_; }
  int scrolls() const { return scrolls_; }
  std::uint8_t border() const { return screen().border; }

 private:
  void on_scrolled(int, int) override { ++scrolls_; }
  void on_bell() override { ++bells_; }

  Adapter adapter_ = Adapter::vga;
  int bells_ = 0;
  int scrolls_ = 0;
};

}  // namespace vornel::platform::sim
