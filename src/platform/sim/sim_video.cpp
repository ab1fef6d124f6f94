/*
 * Reads the adapter's cells, stored row after row, back as text and attributes.
 */
#include "platform/sim/sim_video.hpp"

namespace vornel::platform::sim {

std::string SimVideo::row_text(int row) const {
  const int columns = screen().mode.columns;
  std::string text;
  for (int c = 0; c < columns; ++c) {
    text +=
        static_cast<char>(cell_char(screen().cells[static_cast<std::size_t>(row * columns + c)]));
  }
  // In an all-blank row nothing is found: npos + 1 wraps to 0 and the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::uint8_t SimVideo::attribute_at(int row, int column) const {
  const int columns = screen().mode.columns;
  return cell_attribute(screen().cells[static_cast<std::size_t>(row * columns + column)]);
}

}  // namespace vornel::platform::sim
