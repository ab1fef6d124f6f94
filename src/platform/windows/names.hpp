#pragma once

#include <string>
#include <string_view>

#include "platform/dos/host_files.hpp"

namespace vornel::platform::windows {

// Host names are UTF-16 on Windows; DOS sees them as the bytes of their UTF-8
// form, as it sees the names of a POSIX host, so that a name has the same
// short form and alias on both.

// The UTF-8 bytes of a host name.
std::string narrow_name(std::wstring_view name);

// The host name of DOS bytes: their UTF-8 reading where they are valid UTF-8,
// else each byte above 7Fh as its glyph of the PC character set.
std::wstring wide_name(std::string_view bytes);

// A host path and a name in it, with one backslash between them.
std::wstring join_path(const std::wstring& directory, std::wstring_view name);

// The Win32 path of a host path: its volume ("C:" or a share), a backslash,
// and its names joined by backslashes.
std::wstring win32_path(const dos::HostPath& path);

// A full Win32 path as a host path: its volume is the drive ("C:") or the
// share ("\\server\share", "\\?\C:") that it begins with, its names the
// parts after that.
dos::HostPath host_path_of(std::wstring_view full_path);

}  // namespace vornel::platform::windows
