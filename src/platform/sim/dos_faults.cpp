/*
 * Plans faults by kind of call and absolute request number, so that a plan made midway through a
 * run still meets the right request; take counts each request, planned or not, and hands a planned
 * fault over once.
 */
#include "platform/sim/dos_faults.hpp"

#include <stdexcept>

namespace vornel::platform::sim {

DosFaults& DosFaults::on_call(DosCall call, int n, Fault fault) {
  if (n < 1) throw std::invalid_argument("a fault is planned for a request to come");
  if (std::holds_alternative<Fault::ShortWrite>(fault.kind()) && call != DosCall::write) {
    throw std::invalid_argument("only a write can be short");
  }
  // With 3 opens already made, n = 2 plans the fault for open number 5.
  const std::size_t number = requests(call) + static_cast<std::size_t>(n);
  planned_.insert_or_assign({call, number}, std::move(fault));
  return *this;
}

std::optional<Fault> DosFaults::take(DosCall call, std::size_t bytes_asked) {
  const std::size_t number = ++requests_[index(call)];
  bytes_asked_[index(call)] += bytes_asked;
  history_.push_back({call, bytes_asked});
  const auto it = planned_.find({call, number});
  if (it == planned_.end()) return std::nullopt;
  Fault fault = std::move(it->second);
  planned_.erase(it);
  return fault;
}

}  // namespace vornel::platform::sim
