#include "platform/windows/files.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "platform/dos/names.hpp"
#include "platform/windows/errors.hpp"
#include "platform/windows/names.hpp"

namespace vornel::platform::windows {

using base::upper;
using dos::HostError;
using dos::HostKind;
using dos::HostPath;

namespace {

// Every handle lets other programs read, write and delete the file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The whole range a file may have, from its first byte.
constexpr DWORD kWholeLow = MAXDWORD;
constexpr DWORD kWholeHigh = MAXDWORD;
// A line for a pipe goes out in one write up to this many bytes.
constexpr std::size_t kWholePipeWrite = 4096;

HANDLE handle_of(dos::HostFile file) {
  return reinterpret_cast<HANDLE>(file);
}

template <class T>
dos::HostResult<T> failed(DWORD error) {
  return {T{}, host_error(error)};
}

OVERLAPPED overlapped_at(std::uint64_t position) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(position);
  place.OffsetHigh = static_cast<DWORD>(position >> 32);
  return place;
}

// The count of one read or write, as much as a DWORD holds.
DWORD count_of(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

dos::HostEntry entry_of(const WIN32_FIND_DATAW& data) {
  return {
      narrow_name(data.cFileName), narrow_name(data.cAlternateFileName),
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? HostKind::directory : HostKind::regular};
}

// A search of a directory, closed at the end of its scope.
class Search {
 public:
  Search(const SystemCalls& calls, const std::wstring& pattern, WIN32_FIND_DATAW& data)
      : calls_(calls),
        handle_(calls.find_first_file_ex(pattern.c_str(), FindExInfoStandard, &data,
                                         FindExSearchNameMatch, nullptr, 0)) {}
  ~Search() {
    if (found()) calls_.find_close(handle_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  bool found() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool next(WIN32_FIND_DATAW& data) { return calls_.find_next_file(handle_, &data); }

 private:
  const SystemCalls& calls_;
  HANDLE handle_;
};

// The text that a Win32 call of the form call(size, into) gives: the size it
// asks for first, then the text. None when the call fails.
std::optional<std::wstring> text_of(const std::function<DWORD(DWORD, LPWSTR)>& call) {
  const DWORD size = call(0, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring text(size, L'\0');
  const DWORD n = call(size, text.data());
  if (n == 0 || n >= size) return std::nullopt;
  text.resize(n);
  return text;
}

// The host's file services on Windows (see host_files).
class Files final : public dos::HostFiles {
 public:
  explicit Files(const SystemCalls& calls) : calls_(calls) {
    const std::optional<std::wstring> working =
        text_of([&](DWORD size, LPWSTR into) { return calls_.get_current_directory(size, into); });
    if (working) working_ = host_path_of(*working);
  }

  dos::HostResult<dos::HostOpened> open(const HostPath& path, bool write) override {
    const HANDLE handle = open_host(win32_path(path), write, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return failed<dos::HostOpened>(calls_.get_last_error());
    return opened(handle);
  }

  // A missing file is made, with the read-only attribute when asked (its own
  // handle writes it all the same); a name that is taken is opened as it is,
  // in the same call.
  dos::HostResult<dos::HostOpened> create(const HostPath& path, bool read_only) override {
    const HANDLE handle = open_host(win32_path(path), true, OPEN_ALWAYS,
                                    read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return failed<dos::HostOpened>(calls_.get_last_error());
    const bool created = calls_.get_last_error() != ERROR_ALREADY_EXISTS;
    dos::HostResult<dos::HostOpened> result = opened(handle);
    result.value.created = created;
    return result;
  }

  HostError close(dos::HostFile file) override {
    if (calls_.close_handle(handle_of(file))) return HostError::none;
    return host_error(calls_.get_last_error());
  }

  // A read at a place goes there by its OVERLAPPED offsets, whoever else
  // moves the file pointer. The end of a file, and a pipe whose writer has
  // gone, are the end of the data.
  dos::HostResult<std::size_t> read(dos::HostFile file, std::span<std::uint8_t> into,
                                    std::optional<std::uint64_t> at) override {
    OVERLAPPED place = overlapped_at(at.value_or(0));
    DWORD n = 0;
    if (calls_.read_file(handle_of(file), into.data(), count_of(into.size()), &n,
                         at ? &place : nullptr)) {
      return {n, HostError::none};
    }
    const DWORD error = calls_.get_last_error();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return {0, HostError::none};
    return failed<std::size_t>(error);
  }

  // A write cut short by a full disk tells what it wrote, with `no_room`.
  dos::HostResult<std::size_t> write(dos::HostFile file, std::span<const std::uint8_t> bytes,
                                     std::optional<std::uint64_t> at) override {
    OVERLAPPED place = overlapped_at(at.value_or(0));
    DWORD n = 0;
    if (calls_.write_file(handle_of(file), bytes.data(), count_of(bytes.size()), &n,
                          at ? &place : nullptr)) {
      return {n, HostError::none};
    }
    return {n, host_error(calls_.get_last_error())};
  }

  // A handle of no disk file (a pipe, the console, NUL) takes the cut as made.
  HostError truncate(dos::HostFile file, std::optional<std::uint64_t> size) override {
    const HANDLE handle = handle_of(file);
    if (calls_.get_file_type(handle) != FILE_TYPE_DISK) return HostError::none;
    LARGE_INTEGER place{};
    place.QuadPart = static_cast<LONGLONG>(size.value_or(0));
    if ((size && !calls_.set_file_pointer_ex(handle, place, nullptr, FILE_BEGIN)) ||
        !calls_.set_end_of_file(handle)) {
      return host_error(calls_.get_last_error());
    }
    return HostError::none;
  }

  // A volume that keeps no locks says so; any other failure is the host's
  // error, and nothing may be written.
  HostError lock(dos::HostFile file) override {
    if (take_lock(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK)) return HostError::none;
    if (is_conflict()) return HostError::lock_held;
    const DWORD error = calls_.get_last_error();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
        error == ERROR_CALL_NOT_IMPLEMENTED) {
      return HostError::no_locks;
    }
    return host_error(error);
  }

  // A shared lock is refused where another holds an exclusive one; taken, it
  // is given back at once.
  bool held_against_reading(dos::HostFile file) override {
    const HANDLE handle = handle_of(file);
    if (!take_lock(handle, 0)) return is_conflict();
    OVERLAPPED from{};
    calls_.unlock_file_ex(handle, 0, kWholeLow, kWholeHigh, &from);
    return false;
  }

  dos::HostResult<dos::HostStatus> status(dos::HostFile file) override {
    const HANDLE handle = handle_of(file);
    dos::HostStatus status;
    switch (calls_.get_file_type(handle)) {
      case FILE_TYPE_CHAR:
        status.kind = HostKind::character_device;
        return {status, HostError::none};
      case FILE_TYPE_PIPE:
        status.kind = HostKind::pipe;
        return {status, HostError::none};
      case FILE_TYPE_DISK:
        break;
      default:
        return {status, HostError::none};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!calls_.get_file_information_by_handle(handle, &information)) {
      return failed<dos::HostStatus>(calls_.get_last_error());
    }
    const DWORD attributes = information.dwFileAttributes;
    status.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? HostKind::directory : HostKind::regular;
    status.identity = {
        information.dwVolumeSerialNumber,
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    status.links = information.nNumberOfLinks;
    status.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    status.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return {status, HostError::none};
  }

  // Windows finds the name ignoring case, and by the short name the volume
  // keeps for an entry too. A name that holds a wildcard, or that Windows
  // takes for a device of its own in every directory, is no entry. Windows
  // tells a link to a directory as a directory, followed or not.
  std::optional<dos::HostEntry> look_up(const HostPath& directory, std::string_view name,
                                        bool) override {
    if (name.find_first_of("*?") != std::string_view::npos || dos::dos_device(name))
      return std::nullopt;
    WIN32_FIND_DATAW data{};
    const Search search(calls_, win32_path(directory.child(name)), data);
    if (!search.found()) return std::nullopt;
    return entry_of(data);
  }

  bool is_directory(const HostPath& path) override {
    const DWORD attributes = calls_.get_file_attributes(win32_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  // The root of a volume has no "." or "..": when it is empty, its search
  // finds nothing at all.
  HostError list(const HostPath& directory,
                 const std::function<void(const dos::HostEntry&)>& each) override {
    WIN32_FIND_DATAW data{};
    Search search(calls_, win32_path(directory.child("*")), data);
    if (!search.found()) {
      switch (calls_.get_last_error()) {
        case ERROR_FILE_NOT_FOUND:
          return HostError::none;
        case ERROR_TOO_MANY_OPEN_FILES:
          return HostError::too_many_open;
        default:
          return HostError::access_denied;
      }
    }
    do {
      const std::wstring_view name = data.cFileName;
      if (name != L"." && name != L"..") each(entry_of(data));
    } while (search.next(data));
    return calls_.get_last_error() == ERROR_NO_MORE_FILES ? HostError::none : HostError::io_error;
  }

  bool same_name(std::string_view a, std::string_view b) override {
    return std::ranges::equal(a, b, [](char x, char y) { return upper(x) == upper(y); });
  }

  std::size_t whole_pipe_write() override { return kWholePipeWrite; }

  // A relative setting lies below the current directory (of its drive, where
  // it names one), as Windows places it.
  std::optional<HostPath> directory_of(std::string_view setting) override {
    const std::optional<std::wstring> full = full_path(wide_name(setting));
    if (!full) return std::nullopt;
    return host_path_of(*full);
  }

  // Each drive letter that Windows has, its root the volume's, its current
  // directory the one Windows keeps for it (its root when it cannot tell).
  std::vector<dos::HostDrive> drives() override {
    std::vector<dos::HostDrive> drives;
    const DWORD letters = calls_.get_logical_drives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if ((letters & (DWORD{1} << (letter - 'A'))) == 0) continue;
      dos::HostDrive drive{letter, {std::string{letter, ':'}, {}}, std::nullopt, false};
      const std::optional<std::wstring> current = full_path(wide_name(drive.root.volume));
      drive.current = current ? host_path_of(*current) : drive.root;
      drives.push_back(std::move(drive));
    }
    return drives;
  }

  bool locks_bind_own_handles() override { return true; }

  std::optional<dos::HostPath> working_directory() override { return working_; }

 private:
  // A host file opened with the shares of every handle here. Writing goes
  // with reading, so that the handle that holds a file's lock serves every
  // handle of this run to it; a device or pipe that refuses reading is opened
  // for writing alone.
  HANDLE open_host(const std::wstring& path, bool write, DWORD disposition, DWORD attributes) {
    const DWORD access = write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    HANDLE handle = calls_.create_file(path.c_str(), access, kShareAll, nullptr, disposition,
                                       attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE && write && calls_.get_last_error() == ERROR_ACCESS_DENIED) {
      handle = calls_.create_file(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, disposition,
                                  attributes, nullptr);
    }
    return handle;
  }

  // What an open handle is, told with it; a handle that cannot tell is given
  // back.
  dos::HostResult<dos::HostOpened> opened(HANDLE handle) {
    const auto file = reinterpret_cast<dos::HostFile>(handle);
    const dos::HostResult<dos::HostStatus> told = status(file);
    if (!told.ok()) {
      calls_.close_handle(handle);
      return {{}, HostError::access_denied};
    }
    return {{file, told.value}, HostError::none};
  }

  bool take_lock(HANDLE handle, DWORD flags) {
    OVERLAPPED from{};
    return calls_.lock_file_ex(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeLow, kWholeHigh,
                               &from);
  }

  // Whether the lock that was just refused is held by another; any other
  // failure means the file system keeps no locks.
  bool is_conflict() {
    const DWORD error = calls_.get_last_error();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_IO_PENDING;
  }

  std::optional<std::wstring> full_path(const std::wstring& path) {
    return text_of([&](DWORD size, LPWSTR into) {
      return calls_.get_full_path_name(path.c_str(), size, into, nullptr);
    });
  }

  const SystemCalls& calls_;
  // The working directory at start; none when the host cannot tell it.
  std::optional<dos::HostPath> working_;
};

}  // namespace

std::unique_ptr<dos::HostFiles> host_files(const SystemCalls& calls) {
  return std::make_unique<Files>(calls);
}

}  // namespace vornel::platform::windows
