#pragma once

#include <cstdint>

#include "platform/dos/console_dos.hpp"
#include "platform/machine.hpp"

namespace vornel::platform {

// A DOS that a host serves: the console's handle services (see ConsoleDos),
// and how its calls fail, as DOS tells it: the code a failed call returns
// and the extended error it leaves (59h), and a hardware condition, of
// which the critical-error interrupt (the machine's vector 24h) hears first.
class HostedDos : public ConsoleDos {
 public:
  std::uint16_t extended_error() override { return extended_error_; }

 protected:
  explicit HostedDos(Machine& machine) : machine_(machine) {}

  // A call fails with `code`, leaving `extended` (or the code itself) as
  // its extended error.
  std::uint16_t fail(std::uint16_t code, std::uint16_t extended = 0) {
    extended_error_ = extended ? extended : code;
    return code;
  }
  // A hardware condition: the extended error DOS gives it (13h plus its
  // code) is recorded first, then the critical-error interrupt comes, whose
  // handler may abandon the request. A handler that returns leaves the
  // request refused.
  std::uint16_t critical_failure(std::uint8_t code, bool disk) {
    fail(dos_error::access_denied, static_cast<std::uint16_t>(kCriticalExtendedBase + code));
    interrupt(machine_, vector_number::critical_error, {{code, disk}});
    return dos_error::access_denied;
  }

 private:
  static constexpr std::uint16_t kCriticalExtendedBase = 0x13;

  Machine& machine_;
  std::uint16_t extended_error_ = 0;
};

}  // namespace vornel::platform
