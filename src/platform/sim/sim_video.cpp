#include "platform/sim/sim_video.hpp"

namespace vornel::platform::sim {

SimVideo::SimVideo(std::uint8_t columns, std::uint8_t rows)
    : mode_{static_cast<std::uint8_t>(columns == 40 ? 1 : 3), columns},
      rows_(rows),
      cells_(static_cast<std::size_t>(columns) * rows, make_cell(' ', 0x07)) {}

void SimVideo::set_mode(std::uint8_t mode) {
  mode_ = {mode, static_cast<std::uint8_t>(mode <= 1 ? 40 : 80)};
  cells_.assign(static_cast<std::size_t>(mode_.columns) * rows_, make_cell(' ', 0x07));
  cursor_ = {0, 0};
}

void SimVideo::scroll_up(std::uint8_t top, std::uint8_t bottom, std::uint8_t fill) {
  ++scrolls_;
  const std::size_t w = mode_.columns;
  for (std::size_t r = top; r < bottom; ++r) {
    for (std::size_t c = 0; c < w; ++c) cells_[r * w + c] = cells_[(r + 1) * w + c];
  }
  for (std::size_t c = 0; c < w; ++c) cells_[bottom * w + c] = make_cell(' ', fill);
}

void SimVideo::teletype(std::uint8_t ch) {
  const std::size_t w = mode_.columns;
  switch (ch) {
    case '\r':
      cursor_.column = 0;
      return;
    case '\n':
      if (cursor_.row + 1 >= rows_) {
        scroll_up(0, rows_ - 1, 0x07);
      } else {
        ++cursor_.row;
      }
      return;
    case 0x07:
      ++bells_;
      return;
    case 0x08:
      if (cursor_.column > 0) --cursor_.column;
      return;
    default: {
      Cell& cell = cells_[cursor_.row * w + cursor_.column];
      cell = make_cell(ch, cell_attribute(cell));
      if (++cursor_.column >= w) {
        cursor_.column = 0;
        teletype('\n');
      }
    }
  }
}

std::string SimVideo::row_text(int row) const {
  std::string text;
  for (std::size_t c = 0; c < mode_.columns; ++c) {
    text += static_cast<char>(cell_char(cells_[row * mode_.columns + c]));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::uint8_t SimVideo::attribute_at(int row, int column) const {
  return cell_attribute(cells_[row * mode_.columns + column]);
}

}  // namespace vornel::platform::sim
