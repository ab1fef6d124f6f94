/*
 * Sets up the console platform from one reading of the environment, and gives the console back on
 * two paths. The public constructor hands the entries to the private one, which passes them to
 * both the drives and the DOS. A normal end goes through restore_terminal, a crash through
 * give_back_after_crash, which the lifetime calls.
 */
#include "platform/windows/platform.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/windows/names.hpp"

namespace vornel::platform::windows {

namespace {

// The entries of the process's environment, "NAME=value" each. The entries
// that Windows keeps for itself (the current directory of each drive, as
// "=C:=C:\BBS") are no part of a DOS environment.
std::vector<std::string> process_environment() {
  std::vector<std::string> environment;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (!block) return environment;
  // The block is a run of null-terminated strings closed by an empty one: past "A=1" the step is 3
  // + 1 characters.
  for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
    if (entry[0] != L'=') environment.push_back(narrow_name(entry));
  }
  ::FreeEnvironmentStringsW(block);
  return environment;
}

}  // namespace

void binary_c_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

WinPlatform::ProcessStart::ProcessStart() {
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const HANDLE null_device =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null_device);
  }
}

WinPlatform::WinPlatform() : WinPlatform(process_environment()) {}

WinPlatform::WinPlatform(const std::vector<std::string>& environment)
    : dos_(*files_, dos::Drives(*files_, environment), *this, machine_, environment, &standard_) {}

void WinPlatform::restore_terminal() {
  standard_.settle();
  console_.restore();
  // This comes last because it releases a control handler that is holding the process, which
  // Windows may then end.
  lifetime_.ended();
}

void WinPlatform::give_back_after_crash(void* platform) {
  auto& self = *static_cast<WinPlatform*>(platform);
  self.standard_.settle();
  self.console_.restore_after_crash();
}

}  // namespace vornel::platform::windows
