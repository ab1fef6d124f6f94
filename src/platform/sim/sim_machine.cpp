#include "platform/sim/sim_machine.hpp"

namespace vornel::platform::sim {

void SimMachine::set_vector(std::uint8_t number, Vector vector) {
  vector_sets_.push_back({number, vector.address, interrupt_mask()});
  pc::PlainMachine::set_vector(number, std::move(vector));
  if (fault_after_ == number) {
    fault_after_.reset();
    interrupt(*this, vector_number::divide_fault);
  }
}

void SimMachine::end(std::optional<std::uint8_t> exit_status) {
  pc::PlainMachine::end(exit_status);
  way_out_ = exit_status ? WayOut::function_4ch : WayOut::interrupt_20h;
  exit_status_ = exit_status.value_or(0);
}

std::array<FarAddress, 256> SimMachine::addresses() {
  std::array<FarAddress, 256> all;
  for (std::size_t n = 0; n < all.size(); ++n)
    all[n] = vector(static_cast<std::uint8_t>(n)).address;
  return all;
}

}  // namespace vornel::platform::sim
