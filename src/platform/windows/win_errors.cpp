#include "platform/windows/win_errors.hpp"

#include <windows.h>

#include "platform/dos.hpp"

namespace vornel::platform::windows {

namespace {

// The hardware conditions of DOS are the Win32 errors from 13h (write
// protected) to 1Fh (general failure), each 13h above its critical code.
constexpr std::uint32_t kFirstCritical = ERROR_WRITE_PROTECT;
constexpr std::uint32_t kLastCritical = ERROR_GEN_FAILURE;
// The highest error number that DOS itself defines.
constexpr std::uint32_t kLastDosError = 0x58;

DosFailure refused(std::uint16_t error, std::uint16_t extended = 0) {
  return {error, extended, std::nullopt, false};
}

DosFailure hardware(std::uint8_t code) {
  return {dos_error::access_denied, static_cast<std::uint16_t>(kFirstCritical + code), code, false};
}

}  // namespace

DosFailure dos_failure_of(std::uint32_t win32_error) {
  switch (win32_error) {
    case ERROR_SHARING_VIOLATION:
      return refused(dos_error::access_denied, dos_error::sharing_violation);
    case ERROR_LOCK_VIOLATION:
      return refused(dos_error::access_denied, dos_error::lock_violation);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {dos_error::none, 0, std::nullopt, true};
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      return hardware(critical::general_failure);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return refused(dos_error::path_not_found);
    default:
      break;
  }
  if (win32_error >= kFirstCritical && win32_error <= kLastCritical) {
    return hardware(static_cast<std::uint8_t>(win32_error - kFirstCritical));
  }
  if (win32_error == 0 || win32_error > kLastDosError) return refused(dos_error::access_denied);
  return refused(static_cast<std::uint16_t>(win32_error));
}

}  // namespace vornel::platform::windows
