#include "platform/windows/standard_handles.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace vornel::platform::windows {

namespace {

// A wait for a pipe to hold bytes is made in slices of this many milliseconds.
constexpr DWORD kWaitSlice = 10;

}  // namespace

HANDLE standard_host_handle(Handle handle) {
  static constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return ::GetStdHandle(kStandard[handle]);
}

bool is_console_handle(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

WinStandardHandles::WinStandardHandles(std::function<void()> before_wait)
    : before_wait_(std::move(before_wait)) {}

WinStandardHandles::~WinStandardHandles() {
  settle();
}

bool WinStandardHandles::is_console(Handle handle) {
  return handle <= 2 && is_console_handle(standard_host_handle(handle));
}

dos::HostFile WinStandardHandles::host_file(Handle handle) {
  return reinterpret_cast<dos::HostFile>(standard_host_handle(handle));
}

void WinStandardHandles::write_output(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (output_.size() == kSize) write_out();
    const std::size_t n = std::min(bytes.size(), kSize - output_.size());
    output_.insert(output_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    bytes = bytes.subspan(n);
  }
}

// A write that is refused (a full disk, a reader that has gone) is passed
// over: the rest is dropped.
void WinStandardHandles::write_out() {
  const HANDLE out = standard_host_handle(1);
  for (std::size_t at = 0; at < output_.size();) {
    DWORD done = 0;
    if (!::WriteFile(out, output_.data() + at, static_cast<DWORD>(output_.size() - at), &done,
                     nullptr) ||
        done == 0) {
      break;
    }
    at += done;
  }
  output_.clear();
}

WinStandardHandles::Kind WinStandardHandles::input_kind() {
  if (input_kind_) return *input_kind_;
  switch (::GetFileType(standard_host_handle(0))) {
    case FILE_TYPE_DISK:
      return *(input_kind_ = Kind::file);
    case FILE_TYPE_PIPE:
      return *(input_kind_ = Kind::pipe);
    case FILE_TYPE_CHAR:
      return *(input_kind_ = Kind::device);
    default:
      return *(input_kind_ = Kind::other);
  }
}

std::optional<std::size_t> WinStandardHandles::read_input(std::span<std::uint8_t> into) {
  switch (input_kind()) {
    case Kind::file:
      return read_file(into);
    case Kind::pipe:
      return read_pipe(into);
    case Kind::device:
      return 0;
    case Kind::other:
      break;
  }
  return std::nullopt;
}

// Read at its place, the file pointer left where it was found until settled.
std::optional<std::size_t> WinStandardHandles::read_file(std::span<std::uint8_t> into) {
  const HANDLE in = standard_host_handle(0);
  if (!used_) {
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(in, {}, &at, FILE_CURRENT)) return std::nullopt;
    used_ = static_cast<std::uint64_t>(at.QuadPart);
  }
  if (begin_ == bytes_.size()) {
    bytes_.resize(kSize);
    OVERLAPPED from{};
    from.Offset = static_cast<DWORD>(*used_);
    from.OffsetHigh = static_cast<DWORD>(*used_ >> 32);
    DWORD n = 0;
    if (!::ReadFile(in, bytes_.data(), static_cast<DWORD>(kSize), &n, &from) &&
        ::GetLastError() != ERROR_HANDLE_EOF) {
      bytes_.clear();
      begin_ = 0;
      return std::nullopt;
    }
    bytes_.resize(n);
    begin_ = 0;
  }
  const std::size_t n = std::min(into.size(), bytes_.size() - begin_);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(begin_), n, into.begin());
  begin_ += n;
  *used_ += n;
  return n;
}

// Only the bytes that the pipe holds are read, so none is taken that the
// program does not use. While it holds none, what was written goes out
// first, and the wait is made in slices. The end of the pipe is a broken
// pipe, or (under some hosts) a read of nothing that succeeds.
std::optional<std::size_t> WinStandardHandles::read_pipe(std::span<std::uint8_t> into) {
  const HANDLE in = standard_host_handle(0);
  if (into.empty()) return 0;
  for (bool first = true;; first = false) {
    DWORD held = 0;
    if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &held, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
      if (::GetLastError() == ERROR_NOT_SUPPORTED) return read_unpeekable_pipe(into);
      return std::nullopt;
    }
    if (held > 0) return read_held(into.first(std::min<std::size_t>(into.size(), held)));
    if (first) write_out();
    before_wait_();
    ::Sleep(kWaitSlice);
  }
}

// A pipe that cannot tell what it holds (wine's, from the Unix side) is read
// one byte at a time, after what was written has gone out: a read may then
// wait, but never takes a byte beyond the one the program asks for.
std::optional<std::size_t> WinStandardHandles::read_unpeekable_pipe(std::span<std::uint8_t> into) {
  write_out();
  before_wait_();
  return read_held(into.first(1));
}

std::optional<std::size_t> WinStandardHandles::read_held(std::span<std::uint8_t> into) {
  DWORD n = 0;
  if (::ReadFile(standard_host_handle(0), into.data(), static_cast<DWORD>(into.size()), &n,
                 nullptr)) {
    return n;
  }
  if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
  return std::nullopt;
}

void WinStandardHandles::before_other_files() {
  write_out();
  // The bytes of a file read ahead are read again from the file.
  bytes_.clear();
  begin_ = 0;
}

void WinStandardHandles::settle() {
  write_out();
  if (input_kind_ == Kind::file && used_) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(*used_);
    ::SetFilePointerEx(standard_host_handle(0), at, nullptr, FILE_BEGIN);
  }
}

}  // namespace vornel::platform::windows
