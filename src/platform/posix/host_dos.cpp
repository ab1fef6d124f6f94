#include "platform/posix/host_dos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "base/text.hpp"
#include "platform/posix/shared_files.hpp"

namespace vornel::platform::posix {

using base::upper;

namespace {

bool read_only_attribute(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Opens a host file, following a symbolic link as its last part only where
// the link rule lets it.
int open_host(const SystemCalls& calls, const std::string& path, int flags, bool creating,
              mode_t mode = 0) {
  const int fd = calls.open(path.c_str(), flags | O_NOFOLLOW, mode);
  if (fd >= 0 || errno != ELOOP) return fd;
  if (!may_follow_link(calls, path, creating)) {
    errno = EACCES;
    return -1;
  }
  return calls.open(path.c_str(), flags, mode);
}

// The drive of a full path (0 is A), as a file's device information holds it.
std::uint8_t drive_of(DosPath path) {
  return static_cast<std::uint8_t>(upper(path.path[0]) - 'A');
}

}  // namespace

HostDos::HostDos(const SystemCalls& calls, HostDrives drives, ConsoleDevice& console,
                 Machine& machine, std::vector<std::string> environment,
                 RedirectedStandardHandles* standard)
    : HostedDos(machine),
      calls_(calls),
      drives_(std::move(drives)),
      console_(console),
      environment_(std::move(environment)),
      standard_(standard) {}

void HostDos::before_other_files() {
  if (standard_) standard_->before_other_files();
}

// Maps a host error of an open, create or close onto the DOS error code.
std::uint16_t HostDos::from_errno(int error) {
  switch (error) {
    case ENOENT:
      return fail(dos_error::file_not_found);
    case ENOTDIR:
      return fail(dos_error::path_not_found);
    case EMFILE:
    case ENFILE:
      return fail(dos_error::too_many_open_files);
    case EROFS:
      return critical_failure(critical::write_protected, true);
    case EIO:
      return critical_failure(critical::general_failure, true);
    case ENXIO:
      // A FIFO with no reader, a device that is not there.
      return critical_failure(critical::not_ready, false);
    default:
      return fail(dos_error::access_denied);
  }
}

DosResult<Handle> HostDos::open(DosPath path, Access access) {
  before_other_files();
  const HostDisk::Place place = drives_.locate(path);
  if (place.not_ready) return {0, critical_failure(critical::not_ready, true)};
  if (place.error) return {0, fail(place.error)};
  if (place.device) return open_device(*place.device);
  // Without waiting: a FIFO with no writer is opened at once, and one with
  // no reader refuses at once; reads and writes wait as usual afterwards.
  const int fd = open_host(
      calls_, place.host_path,
      (access == Access::write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, false);
  if (fd < 0) return {0, from_errno(errno)};
  struct stat st {};
  if (calls_.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      (access == Access::write && S_ISREG(st.st_mode) && read_only_attribute(st))) {
    calls_.close(fd);
    return {0, fail(dos_error::access_denied)};
  }
  const auto handle = static_cast<Handle>(fd);
  if (S_ISREG(st.st_mode)) {
    if (!take_shared_file(handle, access, st)) {
      calls_.close(fd);
      return {0, fail(dos_error::access_denied, dos_error::sharing_violation)};
    }
  } else {
    // A regular file ignores the flag.
    calls_.fcntl(fd, F_SETFL, calls_.fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
    if (S_ISFIFO(st.st_mode) && access == Access::write) fifo_lines_[handle];
  }
  opened_[handle] = information_of(st, drive_of(path));
  return {handle, dos_error::none};
}

// A file opened for writing is locked against every other writer and reader
// until its close; one opened for reading only checks that no other program
// holds it. A file that this run holds already is its own to open again.
bool HostDos::take_shared_file(Handle handle, Access access, const struct stat& st) {
  const FileIdentity file{st.st_dev, st.st_ino};
  if (holds(file)) return true;
  if (access == Access::read) return !held_against_reading(calls_, handle);
  if (!take_write_locks(calls_, handle)) return false;
  locked_[handle] = file;
  return true;
}

// A device named in the path. Its handle is a descriptor of /dev/null, so
// that it is one of the host's own; the console's is served by the console
// device.
DosResult<Handle> HostDos::open_device(DosDevice device) {
  if (device == DosDevice::not_ready) return {0, critical_failure(critical::not_ready, false)};
  const int fd = calls_.open("/dev/null", O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return {0, from_errno(errno)};
  const auto handle = static_cast<Handle>(fd);
  if (device == DosDevice::console) console_handles_.insert(handle);
  opened_[handle] = device_bits::character_device | device_bits::null_device;
  return {handle, dos_error::none};
}

DosResult<Handle> HostDos::create(DosPath path, std::uint8_t attributes) {
  before_other_files();
  const HostDisk::Place place = drives_.locate(path);
  if (place.not_ready) return {0, critical_failure(critical::not_ready, true)};
  if (place.error && place.error != dos_error::file_not_found) return {0, fail(place.error)};
  if (place.device) return open_device(*place.device);
  const mode_t mode = (attributes & 0x01) ? 0444 : 0666;
  // Without waiting, should a FIFO have taken the name meanwhile; the handle
  // is closed at once in any case.
  const int fd = open_host(calls_, place.host_path,
                           O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, true, mode);
  if (fd >= 0) {
    if (!empty_unless_held(fd)) {
      const int error = errno;
      calls_.close(fd);
      return {0, from_errno(error)};
    }
    return {static_cast<Handle>(fd), dos_error::none};
  }
  // No room for one more directory entry.
  if (errno == ENOSPC || errno == EDQUOT) {
    return {0, fail(dos_error::access_denied, dos_error::cannot_make_entry)};
  }
  return {0, from_errno(errno)};
}

// A create empties a file that exists already, unless another program or
// another handle of this one holds it: then the file stays as it is, and the
// open that follows the create is refused. False, with errno, when the cut
// fails.
bool HostDos::empty_unless_held(int fd) {
  struct stat st {};
  if (calls_.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return true;
  const FileIdentity file{st.st_dev, st.st_ino};
  if (holds(file)) return true;
  // The locks go with the descriptor at its close.
  if (!take_write_locks(calls_, fd)) return true;
  return calls_.ftruncate(fd, 0) == 0;
}

bool HostDos::holds(const FileIdentity& file) const {
  return std::ranges::any_of(locked_, [&](const auto& held) { return held.second == file; });
}

std::uint16_t HostDos::close(Handle handle) {
  console_handles_.erase(handle);
  opened_.erase(handle);
  locked_.erase(handle);
  std::uint16_t error = dos_error::none;
  try {
    error = write_line_out(handle);
  } catch (...) {
    calls_.close(handle);
    throw;
  }
  fifo_lines_.erase(handle);
  // The descriptor is gone whatever close reports, so it is never closed twice.
  if (calls_.close(handle) != 0 && errno != EINTR && !error) return from_errno(errno);
  return error;
}

// Whether a standard handle is the terminal is asked of the host once: it
// changes only when the handle does, which no DOS call here does.
bool HostDos::is_console(Handle handle) const {
  if (handle > 2) return console_handles_.contains(handle);
  std::optional<bool>& known = standard_is_terminal_[handle];
  if (!known) known = calls_.isatty(handle) == 1;
  return *known;
}

// Standard input waits for its input; a file may be read for ever (a device
// that never ends) without waiting for input. What was asked from outside is
// served before each read, and after one that a request cut short.
DosResult<std::uint16_t> HostDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  if (handle == 0 && standard_) {
    const ssize_t n = standard_->read_input(into);
    if (n >= 0) return {static_cast<std::uint16_t>(n), dos_error::none};
    return {0, fail(dos_error::access_denied)};
  }
  if (handle != 0) before_other_files();
  for (;;) {
    handle == 0 ? console_.wait_for_input() : console_.serve_requests();
    const ssize_t n = calls_.read(handle, into.data(), into.size());
    if (n >= 0) return {static_cast<std::uint16_t>(n), dos_error::none};
    if (errno == EINTR) continue;
    if (handle <= 2) return {0, fail(dos_error::access_denied)};
    if (errno == EIO) return {0, critical_failure(critical::general_failure, true)};
    return {0, from_errno(errno)};
  }
}

DosResult<std::uint16_t> HostDos::write_other(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_ && !bytes.empty()) {
    standard_->write_output(bytes);
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  before_other_files();
  if (bytes.empty()) return {0, cut(handle)};
  if (const auto line = fifo_lines_.find(handle); line != fifo_lines_.end()) {
    return add_to_line(line->second, handle, bytes);
  }
  std::size_t done = 0;
  const std::uint16_t error = put(handle, bytes, done);
  return {static_cast<std::uint16_t>(done), error};
}

// A write of nothing cuts the file at the current position (or extends it to
// there), at once: a reader that meets the file between the cut and the
// bytes that follow finds it empty, never the new bytes over the old. A
// device or a FIFO, which has no length, takes the cut as done.
std::uint16_t HostDos::cut(Handle handle) {
  const off_t at = calls_.lseek(handle, 0, SEEK_CUR);
  if (at < 0 || calls_.ftruncate(handle, at) == 0 || errno == EINVAL) return dos_error::none;
  return write_failure(handle, errno);
}

// Bytes for a FIFO are collected up to the end of their line, so that the
// line reaches the reader in one write, which the pipe keeps whole up to
// PIPE_BUF bytes: the lines of runs that write to it at the same moment
// never interleave.
DosResult<std::uint16_t> HostDos::add_to_line(std::vector<std::uint8_t>& line, Handle handle,
                                              std::span<const std::uint8_t> bytes) {
  line.insert(line.end(), bytes.begin(), bytes.end());
  if (line.size() < PIPE_BUF && std::ranges::find(bytes, '\n') == bytes.end()) {
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  const std::uint16_t error = write_line_out(handle);
  return {static_cast<std::uint16_t>(error ? 0 : bytes.size()), error};
}

// The bytes collected for a FIFO, written in one go; they are handed over
// before the call, so a failure never writes them twice.
std::uint16_t HostDos::write_line_out(Handle handle) {
  const auto line = fifo_lines_.find(handle);
  if (line == fifo_lines_.end() || line->second.empty()) return dos_error::none;
  const std::vector<std::uint8_t> bytes = std::exchange(line->second, {});
  std::size_t done = 0;
  return put(handle, bytes, done);
}

// Writes `bytes` from `done` on, counting what is written into `done`. No
// room left (the disk, a quota, the file-size limit) ends it short, which is
// how DOS tells a full disk.
std::uint16_t HostDos::put(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& done) {
  // A FIFO or a device may take the bytes slowly, or wait for a reader for ever: what was
  // asked from outside is served before each write to it, and after one that a request cut
  // short. A file takes its bytes at once.
  const bool may_wait = is_character_device(handle);
  while (done < bytes.size()) {
    if (may_wait) console_.serve_requests();
    const ssize_t n = calls_.write(handle, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
    return write_failure(handle, errno);
  }
  return dos_error::none;
}

// Bytes written one by one to redirected standard output would each be
// added to its buffer, which can take them all at once.
void HostDos::write_each(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_ && !is_console(1)) {
    standard_->write_output(bytes);
  } else {
    Dos::write_each(handle, bytes);
  }
}

// A write that the host refuses for another reason. On a standard handle the
// failure is only returned, never a hardware condition: what fails to reach
// redirected output is passed over. On a file or device it is the condition
// of a failed write: a general failure for EIO, a write fault otherwise.
std::uint16_t HostDos::write_failure(Handle handle, int error) {
  if (handle <= 2) return fail(dos_error::access_denied);
  const std::uint8_t code = error == EIO ? critical::general_failure : critical::write_fault;
  return critical_failure(code, !is_character_device(handle));
}

// A FIFO, a socket or a device. What a file opened here is was seen at its
// open, so a device written a byte at a time is not asked again each time.
bool HostDos::is_character_device(Handle handle) const {
  if (const auto known = opened_.find(handle); known != opened_.end()) {
    return (known->second & device_bits::character_device) != 0;
  }
  struct stat st {};
  return calls_.fstat(handle, &st) == 0 &&
         (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A file's device information holds the number of its drive.
std::uint16_t HostDos::information_of(const struct stat& st, std::uint8_t drive) {
  if (S_ISCHR(st.st_mode)) return device_bits::character_device | device_bits::null_device;
  // A FIFO or a socket is a character device too: its bytes pass through.
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return device_bits::character_device;
  return drive;
}

// What a file opened here is was seen at its open.
DosResult<std::uint16_t> HostDos::other_information(Handle handle) {
  if (const auto known = opened_.find(handle); known != opened_.end()) {
    return {known->second, dos_error::none};
  }
  struct stat st {};
  if (calls_.fstat(handle, &st) != 0) return {0, fail(dos_error::invalid_handle)};
  return {information_of(st, current_drive()), dos_error::none};
}

std::uint16_t HostDos::set_device_information(Handle handle, std::uint16_t) {
  if (opened_.contains(handle)) return dos_error::none;
  struct stat st {};
  return calls_.fstat(handle, &st) == 0 ? dos_error::none : fail(dos_error::invalid_handle);
}

DosResult<std::string> HostDos::current_directory(std::uint8_t drive) {
  const int letter = 'A' + (drive == 0 ? current_drive() : drive - 1);
  if (letter > 'Z') return {{}, fail(dos_error::invalid_drive)};
  std::optional<std::string> current = drives_.current_directory(static_cast<char>(letter));
  if (!current) return {{}, fail(dos_error::invalid_drive)};
  return {std::move(*current), dos_error::none};
}

}  // namespace vornel::platform::posix
