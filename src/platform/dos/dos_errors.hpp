#pragma once

#include <cstdint>

#include "platform/dos.hpp"
#include "platform/dos/host_files.hpp"
#include "platform/machine.hpp"

namespace vornel::platform::dos {

// How the calls of a DOS fail, as DOS tells it: the code a failed call
// returns and the extended error it leaves (59h), and a hardware
// condition, of which the critical-error interrupt (the machine's vector
// 24h) hears first. Every host error becomes a DOS error here, and nowhere
// else.
class DosErrors {
 public:
  explicit DosErrors(Machine& machine) : machine_(machine) {}

  std::uint16_t extended_error() const { return extended_error_; }

  // A call fails with `code`, leaving `extended` (or the code itself) as
  // its extended error.
  std::uint16_t fail(std::uint16_t code, std::uint16_t extended = 0);
  // A hardware condition: the extended error DOS gives it (13h plus its
  // code) is recorded first, then the critical-error interrupt comes, whose
  // handler may abandon the request. A handler that returns leaves the
  // request refused.
  std::uint16_t critical_failure(std::uint8_t code, bool disk);

  // A host error of an open, a create, a read or a close, on a disk file
  // (`disk`) or a device.
  std::uint16_t from_host(HostError error, bool disk = true);
  // A host error of a write or a cut of a file or a device: the hardware
  // condition the host names, else a write fault.
  std::uint16_t write_failure(HostError error, bool disk);

 private:
  static constexpr std::uint16_t kCriticalExtendedBase = 0x13;

  Machine& machine_;
  std::uint16_t extended_error_ = 0;
};

}  // namespace vornel::platform::dos
