/*
 * Converts host names between UTF-16 and bytes, and joins host paths. Both directions call Windows
 * twice, first for the length and then to fill the buffer. Bytes are read as UTF-8 over the whole
 * name first; one invalid sequence sends the whole name to the PC character set, so the two
 * readings never mix.
 */
#include "platform/windows/win_names.hpp"

#include <windows.h>

#include "platform/terminal/cp437.hpp"

namespace vornel::platform::windows {

namespace {

// UTF-8 to UTF-16; none when the bytes are not valid UTF-8.
bool utf8_to_wide(std::string_view bytes, std::wstring& into) {
  into.clear();
  // The conversion call rejects a length of zero, so empty input is accepted here.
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
    // A lone byte 82h is invalid UTF-8 and becomes é; bytes below 80h keep their value.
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
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path += name;
  return path;
}

}  // namespace vornel::platform::windows
