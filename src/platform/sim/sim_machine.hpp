#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/pc/plain_machine.hpp"

namespace vornel::platform::sim {

// The machine for tests: its facts are set by the test, every vector set is
// recorded with the mask in force, and a divide fault can be made to come at
// a chosen point.
class SimMachine : public pc::PlainMachine {
 public:
  std::uint8_t model_byte() override { return model_byte_; }
  std::uint16_t equipment_word() override { return coprocessor_ ? kEquipmentCoprocessor : 0; }
  std::uint32_t memory_size() override { return memory_size_; }
  std::uint16_t stack_room() override { return stack_room_; }
  bool floating_point_ready() override { return floating_point_ready_; }
  void set_vector(std::uint8_t number, Vector vector) override;
  void end(std::optional<std::uint8_t> exit_status) override;

  // For tests.
  void set_model_byte(std::uint8_t model) { model_byte_ = model; }
  void set_coprocessor(bool fitted) { coprocessor_ = fitted; }
  void set_memory_size(std::uint32_t bytes) { memory_size_ = bytes; }
  void set_stack_room(std::uint16_t bytes) { stack_room_ = bytes; }
  void set_floating_point_ready(bool ready) { floating_point_ready_ = ready; }
  // A processor divide fault comes right after the next set of the vector,
  // once: it runs what vector 00h then holds.
  void divide_fault_after_setting(std::uint8_t number) { fault_after_ = number; }

  // The address in every vector, to compare.
  std::array<FarAddress, 256> addresses();
  struct VectorSet {
    std::uint8_t number;
    FarAddress address;
    std::uint8_t mask;  // the interrupt controller's mask at the time
  };
  const std::vector<VectorSet>& vector_sets() const { return vector_sets_; }
  enum class WayOut { not_yet, function_4ch, interrupt_20h };
  WayOut way_out() const { return way_out_; }
  // The exit status handed to DOS function 4Ch.
  std::uint8_t exit_status() const { return exit_status_; }

 private:
  std::uint8_t model_byte_ = 0xFC;
  bool coprocessor_ = true;
  std::uint32_t memory_size_ = 0x10000;
  std::uint16_t stack_room_ = 2048;
  bool floating_point_ready_ = true;
  std::optional<std::uint8_t> fault_after_;
  std::vector<VectorSet> vector_sets_;
  WayOut way_out_ = WayOut::not_yet;
  std::uint8_t exit_status_ = 0;
};

}  // namespace vornel::platform::sim
