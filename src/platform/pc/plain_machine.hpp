#pragma once

#include <array>

#include "platform/machine.hpp"

namespace vornel::platform::pc {

// The vector table and the interrupt controller's mask as plain state, and
// DOS's part of the program's end. The facts of the machine are left to the
// machine that derives.
class PlainMachine : public Machine {
 public:
  // The vectors as the program finds them: each points at code outside the
  // program. The mask leaves the timer, the keyboard and the cascade line
  // open, as a BIOS does.
  PlainMachine();

  Vector vector(std::uint8_t number) override { return vectors_[number]; }
  void set_vector(std::uint8_t number, Vector vector) override;
  std::uint8_t interrupt_mask() override { return mask_; }
  void set_interrupt_mask(std::uint8_t mask) override { mask_ = mask; }
  void end(std::optional<std::uint8_t> exit_status) override;

 protected:
  static constexpr std::uint8_t kStartMask = 0xB8;

 private:
  static constexpr std::uint8_t kFirstReset = 0x22;
  static constexpr std::uint8_t kLastReset = 0x24;

  std::array<Vector, 256> vectors_;
  std::uint8_t mask_ = kStartMask;
  // Vectors 22h to 24h as DOS started the program.
  std::array<Vector, kLastReset - kFirstReset + 1> at_start_;
};

}  // namespace vornel::platform::pc
