#include "platform/windows/win_shared_files.hpp"

#include <windows.h>

namespace vornel::platform::windows {

namespace {

// The whole range a file may have, from its first byte.
constexpr DWORD kWholeLow = MAXDWORD;
constexpr DWORD kWholeHigh = MAXDWORD;

bool lock(NativeHandle handle, DWORD flags) {
  OVERLAPPED from{};
  return ::LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeLow, kWholeHigh, &from) !=
         0;
}

void unlock(NativeHandle handle) {
  OVERLAPPED from{};
  ::UnlockFileEx(handle, 0, kWholeLow, kWholeHigh, &from);
}

// A refusal that says another holds a lock; any other failure means the
// file system keeps no locks.
bool is_conflict(DWORD error) {
  return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_IO_PENDING;
}

}  // namespace

std::optional<FileIdentity> identity_of(NativeHandle handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool take_write_lock(NativeHandle handle) {
  return lock(handle, LOCKFILE_EXCLUSIVE_LOCK) || !is_conflict(::GetLastError());
}

bool held_against_reading(NativeHandle handle) {
  if (!lock(handle, 0)) return is_conflict(::GetLastError());
  unlock(handle);
  return false;
}

}  // namespace vornel::platform::windows
