#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/dos.hpp"

namespace vornel::platform {

// A far address: segment and offset.
struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const FarAddress&) const = default;
};

// What an interrupt tells its handler: for the critical-error interrupt 24h
// the condition DOS reports; the other interrupts tell nothing.
struct InterruptCall {
  CriticalCondition condition{};
};
using InterruptHandler = std::function<void(const InterruptCall&)>;

// What an interrupt vector holds: the address of its handler and, when the
// platform can run that handler, its code. A vector found at start points at
// code outside the program, which the platform never runs.
struct Vector {
  FarAddress address;
  InterruptHandler handler;
};

// Interrupt numbers the program takes over or looks at.
namespace vector_number {
inline constexpr std::uint8_t divide_fault = 0x00;
inline constexpr std::uint8_t coprocessor_fault = 0x02;
inline constexpr std::uint8_t overflow_trap = 0x04;
inline constexpr std::uint8_t timer = 0x08;
inline constexpr std::uint8_t keyboard = 0x09;
inline constexpr std::uint8_t timer_tick = 0x1C;
inline constexpr std::uint8_t ctrl_c = 0x23;
inline constexpr std::uint8_t critical_error = 0x24;
// The floating-point support's entries are 34h to 3Dh; 3Eh is saved with them.
inline constexpr std::uint8_t floating_point_first = 0x34;
inline constexpr std::uint8_t floating_point_last = 0x3E;
inline constexpr std::uint8_t keyboard_copy = 0xEF;
inline constexpr std::uint8_t timer_copy = 0xF0;
}  // namespace vector_number

// Bit 1 of the equipment word: a numeric coprocessor is fitted.
inline constexpr std::uint16_t kEquipmentCoprocessor = 0x0002;

// The PC beneath DOS, at the grain the program uses it: the interrupt vector
// table, the interrupt controller's mask, the BIOS facts, the memory and
// stack the program was given, and the ways out of the program.
class Machine {
 public:
  virtual ~Machine() = default;

  // The vector of an interrupt, read (DOS 35h) and set (DOS 25h).
  virtual Vector vector(std::uint8_t number) = 0;
  virtual void set_vector(std::uint8_t number, Vector vector) = 0;
  // The interrupt controller's mask register (port 21h): bit n set masks
  // interrupt line n.
  virtual std::uint8_t interrupt_mask() = 0;
  virtual void set_interrupt_mask(std::uint8_t mask) = 0;

  // The BIOS model byte (F000h:FFFEh) and equipment word (interrupt 11h).
  virtual std::uint8_t model_byte() = 0;
  virtual std::uint16_t equipment_word() = 0;
  // The bytes of memory that DOS gives the program for its data area,
  // counted from the data area's start to the end of the program's block.
  virtual std::uint32_t memory_size() = 0;
  // The bytes of stack left above the stack's lower limit.
  virtual std::uint16_t stack_room() = 0;
  // Whether the arithmetic the floating-point support runs on is as it needs
  // it: rounding to nearest.
  virtual bool floating_point_ready() = 0;

  // The program ends: through DOS function 4Ch with an exit status, or with
  // none through interrupt 20h (the way out on DOS 1). DOS then sets vectors
  // 22h to 24h back to what they held when it started the program.
  virtual void end(std::optional<std::uint8_t> exit_status) = 0;
};

// An interrupt comes: the handler of its vector runs, when the platform can
// run it. It may throw, which abandons whatever the interrupt came in.
inline void interrupt(Machine& machine, std::uint8_t number, const InterruptCall& call = {}) {
  // A copy: the handler may set its own vector while it runs.
  const Vector vector = machine.vector(number);
  if (vector.handler) vector.handler(call);
}

}  // namespace vornel::platform
