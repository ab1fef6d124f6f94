#pragma once

#include <cstdint>
#include <optional>

namespace vornel::platform::windows {

// What a Win32 error of a file service is to DOS.
struct DosFailure {
  std::uint16_t error = 0;     // the DOS error code returned
  std::uint16_t extended = 0;  // the extended error, when it is not `error` itself
  // A hardware condition: the critical-error code that DOS hands to the
  // handler of interrupt 24h.
  std::optional<std::uint8_t> critical;
  // No room left: a write ends short, as DOS tells a full disk.
  bool disk_full = false;
};

// Win32 error numbers are DOS's own up to 58h; the ones that DOS reports as
// hardware conditions, sharing refusals or a full disk are told as DOS tells
// them, and what DOS never knew is access denied.
DosFailure dos_failure_of(std::uint32_t win32_error);

}  // namespace vornel::platform::windows
