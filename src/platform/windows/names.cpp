#include "platform/windows/names.hpp"

#include <windows.h>

#include "platform/terminal/cp437.hpp"

namespace vornel::platform::windows {

namespace {

bool is_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// The end of the part of `path` that begins at `from`: the next separator,
// or the end of the path.
std::size_t part_end(std::wstring_view path, std::size_t from) {
  while (from < path.size() && !is_separator(path[from])) ++from;
  return from;
}

// How much of a full path its volume is: a drive ("C:"), or a share, its
// server's name and its own (\\server\share, \\?\C:).
std::size_t volume_size(std::wstring_view path) {
  if (path.size() >= 2 && path[1] == L':') return 2;
  if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return 0;
  const std::size_t server = part_end(path, 2);
  return server < path.size() ? part_end(path, server + 1) : server;
}

// UTF-8 to UTF-16; none when the bytes are not valid UTF-8.
bool utf8_to_wide(std::string_view bytes, std::wstring& into) {
  into.clear();
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int n =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return false;
  into.resize(static_cast<std::size_t>(n));
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, into.data(), n);
  return true;
}

}  // namespace

std::string narrow_name(std::wstring_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, result.data(), n, nullptr, nullptr);
  return result;
}

std::wstring wide_name(std::string_view bytes) {
  std::wstring result;
  if (utf8_to_wide(bytes, result)) return result;
  result.clear();
  for (unsigned char c : bytes) {
    std::wstring glyph;
    if (c >= 0x80 && utf8_to_wide(terminal::cp437_utf8(c), glyph)) {
      result += glyph;
    } else {
      result += static_cast<wchar_t>(c);
    }
  }
  return result;
}

std::wstring join_path(const std::wstring& directory, std::wstring_view name) {
  std::wstring path = directory;
  if (!path.empty() && !is_separator(path.back())) path += L'\\';
  path += name;
  return path;
}

std::wstring win32_path(const dos::HostPath& path) {
  // A volume alone is its root: "C:" without the backslash would be the
  // current directory of C:.
  std::wstring win32 = wide_name(path.volume) + L'\\';
  for (const std::string& name : path.names) win32 = join_path(win32, wide_name(name));
  return win32;
}

dos::HostPath host_path_of(std::wstring_view full_path) {
  dos::HostPath path;
  std::size_t from = volume_size(full_path);
  path.volume = narrow_name(full_path.substr(0, from));
  for (; from <= full_path.size(); ++from) {
    const std::size_t end = part_end(full_path, from);
    if (end > from) path.names.push_back(narrow_name(full_path.substr(from, end - from)));
    from = end;
  }
  return path;
}

}  // namespace vornel::platform::windows
