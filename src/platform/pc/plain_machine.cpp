/*
 * Fills the vector table and puts three of its entries back at the end.
 */
#include "platform/pc/plain_machine.hpp"

#include <algorithm>

namespace vornel::platform::pc {

namespace {

constexpr std::uint16_t kOutsideSegment = 0xF000;

}  // namespace

PlainMachine::PlainMachine() {
  for (std::size_t n = 0; n < vectors_.size(); ++n) {
    // Vector 21h gets F000h:0084h and no handler, so interrupt() runs nothing for it.
    vectors_[n].address = {kOutsideSegment, static_cast<std::uint16_t>(n * 4)};
  }
  std::copy_n(vectors_.begin() + kFirstReset, at_start_.size(), at_start_.begin());
}

void PlainMachine::set_vector(std::uint8_t number, Vector vector) {
  vectors_[number] = std::move(vector);
}

void PlainMachine::end(std::optional<std::uint8_t>) {
  // The other vectors and the mask keep their last values.
  std::copy(at_start_.begin(), at_start_.end(), vectors_.begin() + kFirstReset);
}

}  // namespace vornel::platform::pc
