#include "platform/windows/win_dos.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/text.hpp"
#include "platform/windows/win_errors.hpp"

namespace vornel::platform::windows {

using base::upper;

namespace {

// Every handle lets other programs read, write and delete the file: the
// locks, not share modes, decide who may use it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr Handle kFirstFileHandle = 5;
// The largest handle table a DOS process can have.
constexpr Handle kHandleLimit = 255;
// A line to a pipe goes out in one write up to this many bytes.
constexpr std::size_t kPipeLine = 4096;
std::uint8_t drive_of(DosPath path) {
  return static_cast<std::uint8_t>(upper(path.path[0]) - 'A');
}

// A host file opened with the shares of every handle here. Writing goes
// with reading, so that the handle that holds a file's lock serves every
// handle of this run to it; a device or pipe that refuses reading is opened
// for writing alone.
HANDLE open_host(const std::wstring& path, bool write, DWORD disposition, DWORD attributes) {
  const DWORD access = write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE handle =
      ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE && write && ::GetLastError() == ERROR_ACCESS_DENIED) {
    handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, disposition, attributes,
                           nullptr);
  }
  return handle;
}

// The device information of a host handle: a character device is NUL to
// DOS, a pipe a character device whose bytes pass through, a file the
// number of its drive.
std::uint16_t information_of(HANDLE handle, std::uint8_t drive) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return device_bits::character_device | device_bits::null_device;
    case FILE_TYPE_PIPE:
      return device_bits::character_device;
    default:
      return drive;
  }
}

// The read-only attribute refuses writing, whatever the host's own rights
// would let this process do.
bool read_only(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileInformationByHandle(handle, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

OVERLAPPED at(std::uint64_t position) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(position);
  place.OffsetHigh = static_cast<DWORD>(position >> 32);
  return place;
}

bool is_device(std::uint16_t information) {
  return (information & device_bits::character_device) != 0;
}

}  // namespace

WinDos::OpenFile WinDos::opened(NativeHandle native, bool reads, bool writes) {
  OpenFile file;
  file.native = native;
  file.reads = reads;
  file.writes = writes;
  return file;
}

WinDos::WinDos(WinDrives drives, ConsoleDevice& console, Machine& machine,
               std::vector<std::string> environment, WinStandardHandles* standard)
    : HostedDos(machine),
      drives_(std::move(drives)),
      console_(console),
      environment_(std::move(environment)),
      standard_(standard) {}

WinDos::~WinDos() {
  for (const auto& [handle, file] : files_) ::CloseHandle(file.native);
}

void WinDos::before_other_files() {
  if (standard_) standard_->before_other_files();
}

std::uint16_t WinDos::from_win32(std::uint32_t error, bool disk) {
  const DosFailure failure = dos_failure_of(error);
  if (failure.critical) return critical_failure(*failure.critical, disk);
  if (failure.disk_full) return fail(dos_error::access_denied);
  return fail(failure.error, failure.extended);
}

DosResult<Handle> WinDos::open(DosPath path, Access access) {
  before_other_files();
  const WinDrives::Place place = drives_.locate(path);
  if (place.not_ready) return {0, critical_failure(critical::not_ready, true)};
  if (place.error) return {0, fail(place.error)};
  if (place.device) return open_device(*place.device);
  const bool write = access == Access::write;
  const HANDLE native = open_host(place.host_path, write, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (native == INVALID_HANDLE_VALUE) return {0, from_win32(::GetLastError())};
  if (write && read_only(native)) {
    ::CloseHandle(native);
    return {0, fail(dos_error::access_denied)};
  }
  OpenFile file = opened(native, !write, write);
  if (::GetFileType(native) == FILE_TYPE_DISK) {
    file.identity = identity_of(native);
    // A file that this run holds already is its own to open again.
    if (!file.identity || !holds(*file.identity)) {
      const bool taken =
          write ? (file.holds_lock = take_write_lock(native)) : !held_against_reading(native);
      if (!taken) {
        ::CloseHandle(native);
        return {0, fail(dos_error::access_denied, dos_error::sharing_violation)};
      }
    }
  } else if (::GetFileType(native) == FILE_TYPE_PIPE && write) {
    file.line.emplace();
  }
  return add(std::move(file), drive_of(path));
}

// A device named in the path. Its handle is one of the host's NUL device; the
// console's is served by the console device.
DosResult<Handle> WinDos::open_device(DosDevice device) {
  if (device == DosDevice::not_ready) return {0, critical_failure(critical::not_ready, false)};
  const HANDLE native = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (native == INVALID_HANDLE_VALUE) return {0, from_win32(::GetLastError(), false)};
  OpenFile file = opened(native, true, true);
  file.console = device == DosDevice::console;
  return add(std::move(file), 0);
}

// The lowest free number from 5 up; none left is too many open files.
DosResult<Handle> WinDos::add(OpenFile file, std::uint8_t drive) {
  Handle handle = kFirstFileHandle;
  while (handle < kHandleLimit && files_.contains(handle)) ++handle;
  if (handle == kHandleLimit) {
    ::CloseHandle(file.native);
    return {0, fail(dos_error::too_many_open_files)};
  }
  file.information = information_of(file.native, drive);
  files_.emplace(handle, std::move(file));
  return {handle, dos_error::none};
}

DosResult<Handle> WinDos::create(DosPath path, std::uint8_t attributes) {
  before_other_files();
  const WinDrives::Place place = drives_.locate(path);
  if (place.not_ready) return {0, critical_failure(critical::not_ready, true)};
  if (place.error && place.error != dos_error::file_not_found) return {0, fail(place.error)};
  if (place.device) return open_device(*place.device);
  const DWORD kind = (attributes & 0x01) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  const HANDLE native = open_host(place.host_path, true, OPEN_ALWAYS, kind);
  if (native == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // No room for one more directory entry.
    if (dos_failure_of(error).disk_full) {
      return {0, fail(dos_error::access_denied, dos_error::cannot_make_entry)};
    }
    return {0, from_win32(error)};
  }
  // A new file is written through this handle whatever its attribute.
  if (::GetLastError() == ERROR_ALREADY_EXISTS && read_only(native)) {
    ::CloseHandle(native);
    return {0, fail(dos_error::access_denied)};
  }
  OpenFile file = opened(native, true, true);
  if (::GetFileType(native) == FILE_TYPE_DISK) {
    file.identity = identity_of(native);
    // A file that another program or another handle of this run holds stays
    // as it is; the open that follows the create is refused. Otherwise it is
    // held, and emptied before anything is written.
    if ((!file.identity || !holds(*file.identity)) && take_write_lock(native)) {
      file.holds_lock = true;
      if (const std::uint16_t error = cut(file)) {
        ::CloseHandle(native);
        return {0, error};
      }
    }
  }
  return add(std::move(file), drive_of(path));
}

bool WinDos::holds(const FileIdentity& file) const {
  return std::ranges::any_of(files_, [&](const auto& open) {
    return open.second.holds_lock && open.second.identity == file;
  });
}

// The handle through which a file is read and written: the one that holds
// its lock, which Windows lets alone reach it.
NativeHandle WinDos::io_handle(const OpenFile& file) const {
  if (file.holds_lock || !file.identity) return file.native;
  for (const auto& [handle, other] : files_) {
    if (other.holds_lock && other.identity == file.identity) return other.native;
  }
  return file.native;
}

// A handle that holds its file's lock closes while others of this run reach
// the same file: the first of them takes over its host handle, and the lock
// stands on.
void WinDos::hand_on_lock(Handle closed) {
  OpenFile& holder = files_.at(closed);
  for (auto& [handle, other] : files_) {
    if (handle == closed || other.identity != holder.identity) continue;
    ::CloseHandle(other.native);
    other.native = std::exchange(holder.native, INVALID_HANDLE_VALUE);
    other.holds_lock = true;
    holder.holds_lock = false;
    return;
  }
}

std::uint16_t WinDos::close(Handle handle) {
  const auto found = files_.find(handle);
  if (found == files_.end()) return handle <= 2 ? dos_error::none : fail(dos_error::invalid_handle);
  std::uint16_t error = dos_error::none;
  try {
    error = write_line_out(found->second);
  } catch (...) {
    ::CloseHandle(found->second.native);
    files_.erase(found);
    throw;
  }
  if (found->second.holds_lock) hand_on_lock(handle);
  const HANDLE native = found->second.native;
  files_.erase(found);
  if (native != INVALID_HANDLE_VALUE && !::CloseHandle(native) && !error) {
    return from_win32(::GetLastError());
  }
  return error;
}

// Whether a standard handle is the console is asked of the host once.
bool WinDos::is_console(Handle handle) const {
  if (handle > 2) {
    const auto found = files_.find(handle);
    return found != files_.end() && found->second.console;
  }
  if (standard_) return standard_->is_console(handle);
  std::optional<bool>& known = standard_is_console_[handle];
  if (!known) known = is_console_handle(standard_host_handle(handle));
  return *known;
}

DosResult<std::uint16_t> WinDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  if (handle == 0 && standard_) {
    const std::optional<std::size_t> n = standard_->read_input(into);
    if (n) return {static_cast<std::uint16_t>(*n), dos_error::none};
    return {0, fail(dos_error::access_denied)};
  }
  if (handle != 0) before_other_files();
  const auto found = files_.find(handle);
  if (found == files_.end()) {
    if (handle <= 2) return read_standard(handle, into);
    return {0, fail(dos_error::invalid_handle)};
  }
  OpenFile& file = found->second;
  if (!file.reads) return {0, fail(dos_error::access_denied)};
  console_.serve_requests();
  DWORD n = 0;
  const auto size = static_cast<DWORD>(into.size());
  if (file.identity) {
    OVERLAPPED from = at(file.position);
    if (!::ReadFile(io_handle(file), into.data(), size, &n, &from) &&
        ::GetLastError() != ERROR_HANDLE_EOF) {
      return {0, from_win32(::GetLastError())};
    }
    file.position += n;
  } else if (!::ReadFile(file.native, into.data(), size, &n, nullptr) &&
             ::GetLastError() != ERROR_BROKEN_PIPE) {
    return {0, from_win32(::GetLastError(), false)};
  }
  return {static_cast<std::uint16_t>(n), dos_error::none};
}

// A standard handle that is no console, with no redirected handles to serve
// it: read from the host as it is. The end of a pipe is the end of the data.
DosResult<std::uint16_t> WinDos::read_standard(Handle handle, std::span<std::uint8_t> into) {
  handle == 0 ? console_.wait_for_input() : console_.serve_requests();
  DWORD n = 0;
  if (!::ReadFile(standard_host_handle(handle), into.data(), static_cast<DWORD>(into.size()), &n,
                  nullptr) &&
      ::GetLastError() != ERROR_BROKEN_PIPE) {
    return {0, fail(dos_error::access_denied)};
  }
  return {static_cast<std::uint16_t>(n), dos_error::none};
}

DosResult<std::uint16_t> WinDos::write_other(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_ && !bytes.empty()) {
    standard_->write_output(bytes);
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  before_other_files();
  const auto found = files_.find(handle);
  if (found == files_.end()) {
    if (handle <= 2) return write_standard(handle, bytes);
    return {0, fail(dos_error::invalid_handle)};
  }
  OpenFile& file = found->second;
  if (!file.writes) return {0, fail(dos_error::access_denied)};
  if (bytes.empty()) return {0, cut(file)};
  if (file.line) return add_to_line(handle, bytes);
  std::size_t done = 0;
  const std::uint16_t error = put(file, bytes, done);
  return {static_cast<std::uint16_t>(done), error};
}

// A standard handle with no redirected handles to serve it: written to the
// host as it is; what it refuses is only returned, never a hardware
// condition. A write of nothing cuts a file there.
DosResult<std::uint16_t> WinDos::write_standard(Handle handle,
                                                std::span<const std::uint8_t> bytes) {
  const HANDLE native = standard_host_handle(handle);
  if (bytes.empty()) {
    if (::GetFileType(native) == FILE_TYPE_DISK && !::SetEndOfFile(native)) {
      return {0, fail(dos_error::access_denied)};
    }
    return {0, dos_error::none};
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!::WriteFile(native, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                     nullptr)) {
      if (dos_failure_of(::GetLastError()).disk_full) break;
      return {static_cast<std::uint16_t>(done), fail(dos_error::access_denied)};
    }
    if (n == 0) break;
    done += n;
  }
  return {static_cast<std::uint16_t>(done), dos_error::none};
}

// A write of nothing cuts the file at its place (or extends it to there),
// at once: a reader that meets the file between the cut and the bytes that
// follow finds it empty, never the new bytes over the old. A device or a
// pipe, which has no length, takes the cut as done.
std::uint16_t WinDos::cut(OpenFile& file) {
  if (!file.identity) return dos_error::none;
  const HANDLE native = io_handle(file);
  LARGE_INTEGER place{};
  place.QuadPart = static_cast<LONGLONG>(file.position);
  if (::SetFilePointerEx(native, place, nullptr, FILE_BEGIN) && ::SetEndOfFile(native)) {
    return dos_error::none;
  }
  return write_failure(file, ::GetLastError());
}

// Bytes for a pipe are collected up to the end of their line, so that the
// line reaches the reader in one write: the lines of runs that write to it
// at the same moment never interleave.
DosResult<std::uint16_t> WinDos::add_to_line(Handle handle, std::span<const std::uint8_t> bytes) {
  OpenFile& file = files_.at(handle);
  file.line->insert(file.line->end(), bytes.begin(), bytes.end());
  if (file.line->size() < kPipeLine && std::ranges::find(bytes, '\n') == bytes.end()) {
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  const std::uint16_t error = write_line_out(file);
  return {static_cast<std::uint16_t>(error ? 0 : bytes.size()), error};
}

// The bytes collected for a pipe, written in one go; they are handed over
// before the call, so a failure never writes them twice.
std::uint16_t WinDos::write_line_out(OpenFile& file) {
  if (!file.line || file.line->empty()) return dos_error::none;
  const std::vector<std::uint8_t> bytes = std::exchange(*file.line, {});
  std::size_t done = 0;
  return put(file, bytes, done);
}

// Writes `bytes` from `done` on, counting what is written into `done`. No
// room left ends it short, which is how DOS tells a full disk.
std::uint16_t WinDos::put(OpenFile& file, std::span<const std::uint8_t> bytes, std::size_t& done) {
  const bool device = is_device(file.information);
  while (done < bytes.size()) {
    // A pipe or a device may take the bytes slowly: what was asked from
    // outside is served before each write to it.
    if (device) console_.serve_requests();
    DWORD n = 0;
    const auto size = static_cast<DWORD>(bytes.size() - done);
    bool written = false;
    if (file.identity) {
      OVERLAPPED to = at(file.position);
      written = ::WriteFile(io_handle(file), bytes.data() + done, size, &n, &to);
      file.position += n;
    } else {
      written = ::WriteFile(file.native, bytes.data() + done, size, &n, nullptr);
    }
    done += n;
    if (written && n > 0) continue;
    if (written || dos_failure_of(::GetLastError()).disk_full) break;
    return write_failure(file, ::GetLastError());
  }
  return dos_error::none;
}

// A write that the host refuses: the hardware condition that Windows names,
// or else a write fault.
std::uint16_t WinDos::write_failure(const OpenFile& file, std::uint32_t error) {
  const bool disk = !is_device(file.information);
  const DosFailure failure = dos_failure_of(error);
  return critical_failure(failure.critical ? *failure.critical : critical::write_fault, disk);
}

// Bytes written one by one to redirected standard output would each be
// added to its buffer, which can take them all at once.
void WinDos::write_each(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_ && !is_console(1)) {
    standard_->write_output(bytes);
  } else {
    Dos::write_each(handle, bytes);
  }
}

DosResult<std::uint16_t> WinDos::other_information(Handle handle) {
  if (const auto found = files_.find(handle); found != files_.end()) {
    return {found->second.information, dos_error::none};
  }
  if (handle > 2) return {0, fail(dos_error::invalid_handle)};
  return {information_of(standard_host_handle(handle), current_drive()), dos_error::none};
}

std::uint16_t WinDos::set_device_information(Handle handle, std::uint16_t) {
  return handle <= 2 || files_.contains(handle) ? dos_error::none : fail(dos_error::invalid_handle);
}

DosResult<std::string> WinDos::current_directory(std::uint8_t drive) {
  const int letter = 'A' + (drive == 0 ? current_drive() : drive - 1);
  if (letter > 'Z') return {{}, fail(dos_error::invalid_drive)};
  std::optional<std::string> current = drives_.current_directory(static_cast<char>(letter));
  if (!current) return {{}, fail(dos_error::invalid_drive)};
  return {std::move(*current), dos_error::none};
}

}  // namespace vornel::platform::windows
