#include "platform/windows/errors.hpp"

#include <windows.h>

namespace vornel::platform::windows {

using dos::HostError;

namespace {

// The hardware conditions of DOS are the Win32 errors from 13h (write
// protected) to 1Fh (general failure): a CRC error, a seek error, a sector
// not found and the rest are the hardware failing.
constexpr std::uint32_t kFirstHardware = ERROR_WRITE_PROTECT;
constexpr std::uint32_t kLastHardware = ERROR_GEN_FAILURE;

}  // namespace

HostError host_error(std::uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return HostError::not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return HostError::path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES:
      return HostError::too_many_open;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return HostError::exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return HostError::no_room;
    case ERROR_LOCK_VIOLATION:
      return HostError::lock_held;
    case ERROR_SHARING_VIOLATION:
      return HostError::sharing_violation;
    case ERROR_WRITE_PROTECT:
      return HostError::write_protected;
    case ERROR_NOT_READY:
      return HostError::not_ready;
    case ERROR_IO_DEVICE:
      return HostError::io_error;
    default:
      break;
  }
  if (error >= kFirstHardware && error <= kLastHardware) return HostError::io_error;
  return HostError::access_denied;
}

}  // namespace vornel::platform::windows
