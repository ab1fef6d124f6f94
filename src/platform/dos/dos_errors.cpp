/*
 * Turns host errors into the code that a failed call returns and the extended error kept beside
 * it. Every failure passes through fail, which sets the extended error; it then stays until the
 * next failure. Hardware conditions also raise vector 24h, whose handler may throw past the
 * caller.
 */
#include "platform/dos/dos_errors.hpp"

namespace vornel::platform::dos {

std::uint16_t DosErrors::fail(std::uint16_t code, std::uint16_t extended) {
  extended_error_ = extended ? extended : code;
  return code;
}

std::uint16_t DosErrors::critical_failure(std::uint8_t code, bool disk) {
  // Must come before the interrupt, so that the handler finds this failure's extended error, and
  // it stands even if the handler throws: not ready, 02h, leaves 15h.
  fail(dos_error::access_denied, static_cast<std::uint16_t>(kCriticalExtendedBase + code));
  interrupt(machine_, vector_number::critical_error, {{code, disk}});
  return dos_error::access_denied;
}

std::uint16_t DosErrors::from_host(HostError error, bool disk) {
  switch (error) {
    case HostError::not_found:
      return fail(dos_error::file_not_found);
    case HostError::path_not_found:
      return fail(dos_error::path_not_found);
    case HostError::too_many_open:
      return fail(dos_error::too_many_open_files);
    case HostError::sharing_violation:
      return fail(dos_error::access_denied, dos_error::sharing_violation);
    case HostError::lock_held:
      return fail(dos_error::access_denied, dos_error::lock_violation);
    case HostError::write_protected:
      return critical_failure(critical::write_protected, true);
    case HostError::not_ready:
      return critical_failure(critical::not_ready, true);
    case HostError::no_device:
      // A FIFO with no reader, a device that is not there.
      return critical_failure(critical::not_ready, false);
    case HostError::io_error:
      return critical_failure(critical::general_failure, disk);
    default:
      return fail(dos_error::access_denied);
  }
}

std::uint16_t DosErrors::write_failure(HostError error, bool disk) {
  switch (error) {
    case HostError::io_error:
      return critical_failure(critical::general_failure, disk);
    case HostError::write_protected:
      return critical_failure(critical::write_protected, disk);
    case HostError::not_ready:
    case HostError::no_device:
      return critical_failure(critical::not_ready, disk);
    // Unlike in from_host, an error not named above still raises the interrupt, as a write fault:
    // 0Ah, extended error 1Dh.
    default:
      return critical_failure(critical::write_fault, disk);
  }
}

}  // namespace vornel::platform::dos
