#pragma once

#include "platform/pc/plain_machine.hpp"

namespace vornel::platform::pc {

// The machine on the host, whichever it is. Its vectors and mask are plain state: setting
// them changes nothing on the host. It gives the program the full 64 KB data
// area and ample stack, and reports a numeric coprocessor, the host's
// floating-point unit.
class HostMachine : public PlainMachine {
 public:
  std::uint8_t model_byte() override { return 0xFC; }
  std::uint16_t equipment_word() override { return kEquipmentCoprocessor; }
  std::uint32_t memory_size() override { return 0x10000; }
  std::uint16_t stack_room() override { return 2048; }
  // The host rounds to nearest unless something changed its rounding mode.
  bool floating_point_ready() override;
};

}  // namespace vornel::platform::pc
