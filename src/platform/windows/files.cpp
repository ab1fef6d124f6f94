#include "platform/windows/files.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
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
// The classes of file information by which Windows 10 renames and deletes a
// file with POSIX semantics, which the headers here do not name.
constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
// How many own names a replacement tries before its directory is taken as
// full of them.
constexpr int kMostTries = 100;
// The attributes of a file that its replacement takes after it.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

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

dos::HostIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// Whether a call that sets a file's information failed because the system or
// the volume has no such class or flags (a Windows before 10, FAT, a share,
// wine), and not because of the file.
bool unknown_to_the_volume(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// An own name for a replacement of `name` that no other run picks at the
// same moment.
std::string own_name_for(const std::string& name, int attempt) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return dos::replacement_name(name, ::GetCurrentProcessId(),
                               static_cast<std::uint64_t>(now.QuadPart), attempt);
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

  ~Files() override {
    for (const auto& [path, handle] : anchors_) calls_.close_handle(handle);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // A share's client here keeps no names past their change.
  void look_afresh(const HostPath&) override {}

  // Windows finds every path by its names, and a directory that a handle
  // holds without letting it be deleted cannot be moved or renamed: the
  // directory held from the start stays where its paths lead.
  void anchor(const HostPath& directory) override {
    const std::wstring path = win32_path(directory);
    if (directory.names.empty() || anchors_.contains(path)) return;
    const HANDLE handle =
        calls_.create_file(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) anchors_.emplace(path, handle);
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

  // A replacement is made beside the name, in the same directory, with the
  // attributes of the file it replaces; where the name is a link (a reparse
  // point), none is made, and the file is written in place.
  dos::HostResult<dos::HostReplacement> begin_replacement(const HostPath& path,
                                                          std::optional<dos::HostFile> original,
                                                          bool read_only, bool over_gone) override {
    if (path.names.empty()) return {{}, HostError::access_denied};
    const std::wstring name = win32_path(path);
    if (const DWORD found = calls_.get_file_attributes(name.c_str());
        found == INVALID_FILE_ATTRIBUTES) {
      // Missing, or gone since the open (a node took its page): the name is
      // made anew.
      if (const DWORD error = calls_.get_last_error(); error != ERROR_FILE_NOT_FOUND) {
        return failed<dos::HostReplacement>(error);
      }
    } else if (found & FILE_ATTRIBUTE_REPARSE_POINT) {
      return {{}, HostError::access_denied};
    } else if (!original && !over_gone) {
      return {{}, HostError::exists};
    }
    DWORD attributes = read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    if (original) {
      BY_HANDLE_FILE_INFORMATION information{};
      if (!calls_.get_file_information_by_handle(handle_of(*original), &information)) {
        return failed<dos::HostReplacement>(calls_.get_last_error());
      }
      attributes = information.dwFileAttributes & kKeptAttributes;
      if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    }
    HostPath own = path;
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
      own.names.back() = own_name_for(path.names.back(), attempt);
      const HANDLE handle =
          calls_.create_file(win32_path(own).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             kShareAll, nullptr, CREATE_NEW, attributes, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = calls_.get_last_error();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        return failed<dos::HostReplacement>(error);
      }
      const auto file = reinterpret_cast<dos::HostFile>(handle);
      const dos::HostResult<dos::HostStatus> told = status(file);
      if (!told.ok()) {
        remove(handle);
        calls_.close_handle(handle);
        return {{}, HostError::access_denied};
      }
      const std::uint64_t ticket = next_ticket_++;
      places_.emplace(ticket, name);
      return {{{file, told.value, true}, ticket}, HostError::none};
    }
    return {{}, HostError::exists};
  }

  // The replacement takes the name by its handle, whatever its own name is
  // by then, so that no other file that came to have that name is put in
  // its place. With POSIX semantics (NTFS on Windows 10 from 1809) it goes
  // over a file that is still open, as the DOS holds the one it replaces,
  // where every handle of that file lets it be deleted, as every handle
  // here does. Where they are unknown (an older Windows, FAT, a share,
  // wine) the name is taken as Windows has always taken it, which a file
  // still open refuses with `access_denied`: the DOS then writes the file
  // in place.
  HostError publish(const dos::HostReplacement& replacement) override {
    const auto place = places_.find(replacement.ticket);
    if (place == places_.end()) return HostError::access_denied;
    const HANDLE handle = handle_of(replacement.opened.file);
    if (!rename(handle, place->second, true)) {
      const DWORD error = calls_.get_last_error();
      if (!unknown_to_the_volume(error)) return host_error(error);
      if (!rename(handle, place->second, false)) return host_error(calls_.get_last_error());
    }
    places_.erase(place);
    return HostError::none;
  }

  void abandon(const dos::HostReplacement& replacement) override {
    const auto place = places_.find(replacement.ticket);
    if (place == places_.end()) return;
    remove(handle_of(replacement.opened.file));
    places_.erase(place);
  }

  // The path must open the very file that `file` is, and that file must
  // keep a name: neither removed nor to be removed at its last close.
  bool names(const HostPath& path, dos::HostFile file) override {
    const HANDLE held = handle_of(file);
    FILE_STANDARD_INFO standard{};
    if (!calls_.get_file_information_by_handle_ex(held, FileStandardInfo, &standard,
                                                  sizeof standard) ||
        standard.NumberOfLinks == 0 || standard.DeletePending) {
      return false;
    }
    const HANDLE named =
        calls_.create_file(win32_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const std::optional<dos::HostIdentity> found = identity(named);
    calls_.close_handle(named);
    return found && found == identity(held);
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
    status.identity = identity_of(information);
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

  std::optional<dos::HostIdentity> identity(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!calls_.get_file_information_by_handle(handle, &information)) return std::nullopt;
    return identity_of(information);
  }

  // Gives the file of `handle` the name `to` (a full path), over a file
  // that has it; with POSIX semantics where `posix`.
  bool rename(HANDLE handle, const std::wstring& to, bool posix) {
    const auto size = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    // The name and its terminating null follow the structure.
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + size);
    auto* information = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    if (posix) {
      information->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    } else {
      information->ReplaceIfExists = TRUE;
    }
    information->RootDirectory = nullptr;
    information->FileNameLength = size;
    std::memcpy(information->FileName, to.data(), size);
    return calls_.set_file_information_by_handle(handle, posix ? kRenameInfoEx : FileRenameInfo,
                                                 information, static_cast<DWORD>(buffer.size()));
  }

  // Removes the file of `handle` by the handle, whatever its name: at once
  // with POSIX semantics, else at its last close, which first needs the
  // read-only attribute that a create may have given it gone.
  void remove(HANDLE handle) {
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                 FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
    if (calls_.set_file_information_by_handle(handle, kDispositionInfoEx, &now, sizeof now)) {
      return;
    }
    FILE_BASIC_INFO basic{};
    if (calls_.get_file_information_by_handle_ex(handle, FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
      // Times of zero are left as they are.
      basic = {{}, {}, {}, {}, basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY}};
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      calls_.set_file_information_by_handle(handle, FileBasicInfo, &basic, sizeof basic);
    }
    FILE_DISPOSITION_INFO at_close{TRUE};
    calls_.set_file_information_by_handle(handle, FileDispositionInfo, &at_close, sizeof at_close);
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
  // The full path of the name that each replacement not yet published or
  // given up is to take, by its ticket.
  std::map<std::uint64_t, std::wstring> places_;
  std::uint64_t next_ticket_ = 1;
  // The directories held from the start, by their full paths.
  std::map<std::wstring, HANDLE> anchors_;
};

}  // namespace

std::unique_ptr<dos::HostFiles> host_files(const SystemCalls& calls) {
  return std::make_unique<Files>(calls);
}

}  // namespace vornel::platform::windows
