#pragma once

#include <cstdint>

#include "base/runtime_error.hpp"

namespace vornel::dialogue {

// The points in the dialogue from which it requests an operation that can
// fail. An error report names the one in progress: the dialogue's code as a
// segment value, the point as an offset within it.
enum class RequestPoint : std::uint16_t {
  first_line_end = 0x0030,
  open_configuration = 0x0044,
  read_page_dir = 0x005D,
  read_sender_name = 0x0076,
  read_max_node = 0x008F,
  banner = 0x00A5,
  node_prompt = 0x00D1,
  node_value = 0x00F0,
  node_rejected = 0x011C,
  instructions = 0x013B,
  message_prompt = 0x0170,
  page_file_name = 0x019B,
  open_page_file = 0x01B8,
  write_page_line = 0x01D6,
  close_channels = 0x01F4,
  report = 0x0212,
};

inline constexpr std::uint16_t kDialogueSegment = 0x0E3C;

inline constexpr base::Location location_of(RequestPoint point) {
  return {kDialogueSegment, static_cast<std::uint16_t>(point)};
}

}  // namespace vornel::dialogue
