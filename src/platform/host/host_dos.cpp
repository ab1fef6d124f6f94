#include "platform/host/host_dos.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vornel::platform::host {

namespace {

// Whether another process holds a lock on the file that conflicts with the
// access asked for.
bool locked_by_other(int fd, Access access) {
  struct flock probe {};
  probe.l_type = access == Access::write ? F_WRLCK : F_RDLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool read_only_attribute(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool is_character_device(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 &&
         (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Whether a read of `fd` would wait: nothing is ready on a pipe, a terminal
// or a socket. A file never waits.
bool would_wait(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

// Cuts or extends a file at `at`; a device or a FIFO, which has no length,
// takes the cut as done.
bool cut_file(int fd, off_t at) {
  return ::ftruncate(fd, at) == 0 || errno == EINVAL;
}

// DOS gives a hardware condition the extended error 13h plus its code.
constexpr std::uint16_t kCriticalExtendedBase = 0x13;

}  // namespace

HostDos::HostDos(HostDisk disk, ConsoleDevice& console, Machine& machine,
                 std::vector<std::string> environment, OutputBuffer* standard_output,
                 InputReadAhead* standard_input)
    : disk_(std::move(disk)),
      console_(console),
      machine_(machine),
      environment_(std::move(environment)),
      standard_output_(standard_output),
      standard_input_(standard_input) {}

// Another file may be the file of a standard handle: it sees the bytes
// written so far, and input read ahead is read again after it.
void HostDos::before_other_files() {
  if (standard_output_) standard_output_->write_out();
  if (standard_input_) standard_input_->forget();
}

// Another handle may reach the same host file: the waiting cuts are made
// before it is opened or read. One that fails waits on, to be reported on
// its own handle.
void HostDos::make_waiting_cuts() {
  std::erase_if(cuts_, [](const auto& cut) { return cut_file(cut.first, cut.second); });
}

std::uint16_t HostDos::fail(std::uint16_t code, std::uint16_t extended) {
  extended_error_ = extended ? extended : code;
  return code;
}

// A hardware condition: the extended error DOS gives it (13h plus its code)
// is recorded first, then the critical-error interrupt comes, whose handler
// may abandon the request. A handler that returns leaves the request refused.
std::uint16_t HostDos::critical_failure(std::uint8_t code, bool disk) {
  fail(dos_error::access_denied, static_cast<std::uint16_t>(kCriticalExtendedBase + code));
  interrupt(machine_, vector_number::critical_error, {{code, disk}});
  return dos_error::access_denied;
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

DosResult<Handle> HostDos::open(std::string_view path, Access access) {
  before_other_files();
  make_waiting_cuts();
  const HostDisk::Place place = disk_.locate(path);
  if (place.error) return {0, fail(place.error)};
  if (place.device) return open_device(*place.device);
  // Without waiting: a FIFO with no writer is opened at once, and one with
  // no reader refuses at once; reads and writes wait as usual afterwards.
  const int fd = ::open(place.host_path.c_str(), (access == Access::write ? O_WRONLY : O_RDONLY) |
                                                     O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {0, from_errno(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      (access == Access::write && S_ISREG(st.st_mode) && read_only_attribute(st))) {
    ::close(fd);
    return {0, fail(dos_error::access_denied)};
  }
  // A regular file ignores the flag.
  if (!S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (locked_by_other(fd, access)) {
    ::close(fd);
    return {0, fail(dos_error::access_denied, dos_error::sharing_violation)};
  }
  opened_[static_cast<Handle>(fd)] = information_of(st);
  return {static_cast<Handle>(fd), dos_error::none};
}

// A device named in the path. Its handle is a descriptor of /dev/null, so
// that it is one of the host's own; the console's is served by the console
// device.
DosResult<Handle> HostDos::open_device(DosDevice device) {
  if (device == DosDevice::not_ready) return {0, critical_failure(critical::not_ready, false)};
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {0, from_errno(errno)};
  if (device == DosDevice::console) console_handles_.insert(static_cast<Handle>(fd));
  return {static_cast<Handle>(fd), dos_error::none};
}

DosResult<Handle> HostDos::create(std::string_view path, std::uint8_t attributes) {
  before_other_files();
  make_waiting_cuts();
  const HostDisk::Place place = disk_.locate(path);
  if (place.error && place.error != dos_error::file_not_found) return {0, fail(place.error)};
  if (place.device) return open_device(*place.device);
  const mode_t mode = (attributes & 0x01) ? 0444 : 0666;
  const int fd =
      ::open(place.host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
  if (fd >= 0) return {static_cast<Handle>(fd), dos_error::none};
  // No room for one more directory entry.
  if (errno == ENOSPC || errno == EDQUOT) {
    return {0, fail(dos_error::access_denied, dos_error::cannot_make_entry)};
  }
  return {0, from_errno(errno)};
}

std::uint16_t HostDos::close(Handle handle) {
  console_handles_.erase(handle);
  opened_.erase(handle);
  if (const std::uint16_t error = make_cut(handle)) {
    ::close(handle);
    return error;
  }
  // The descriptor is gone whatever close reports, so it is never closed twice.
  if (::close(handle) != 0 && errno != EINTR) return from_errno(errno);
  return dos_error::none;
}

// Whether a standard handle is the terminal is asked of the host once: it
// changes only when the handle does, which no DOS call here does.
bool HostDos::is_console(Handle handle) const {
  if (handle > 2) return console_handles_.contains(handle);
  std::optional<bool>& known = standard_is_terminal_[handle];
  if (!known) known = ::isatty(handle) == 1;
  return *known;
}

// What was written to standard output goes out before standard input waits
// (a file read ahead never does, nor a pipe whose bytes were looked at
// already), and before any other file is read.
DosResult<std::uint16_t> HostDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  // Bytes read ahead are handed out at once: such a read never waits.
  if (handle == 0 && standard_input_ && standard_input_->holds_bytes()) {
    console_.serve_requests();
    return {static_cast<std::uint16_t>(standard_input_->hand_out(into)), dos_error::none};
  }
  if (handle == 0 && standard_input_) standard_input_->settle();
  if (handle != 0) {
    before_other_files();
    if (const std::uint16_t error = make_cut(handle)) return {0, error};
    make_waiting_cuts();
  } else if (standard_output_ && !standard_output_->empty() &&
             !(standard_input_ && standard_input_->never_waits()) && would_wait(0)) {
    standard_output_->write_out();
  }
  // What was asked from outside is served before each read, and after one that a request cut
  // short: a file may be read for ever (a device that never ends) without waiting for input.
  const bool waits = handle == 0 && !(standard_input_ && standard_input_->never_waits());
  for (;;) {
    waits ? console_.wait_for_input() : console_.serve_requests();
    const ssize_t n = read_host(handle, into);
    if (n >= 0) return {static_cast<std::uint16_t>(n), dos_error::none};
    if (errno == EINTR) continue;
    if (handle <= 2) return {0, fail(dos_error::access_denied)};
    if (errno == EIO) return {0, critical_failure(critical::general_failure, true)};
    return {0, from_errno(errno)};
  }
}

ssize_t HostDos::read_host(Handle handle, std::span<std::uint8_t> into) {
  if (handle == 0 && standard_input_ && standard_input_->applies()) {
    return standard_input_->read(into);
  }
  return ::read(handle, into.data(), into.size());
}

DosResult<std::uint16_t> HostDos::write_other(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_output_ && !bytes.empty()) {
    standard_output_->add(bytes);
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  before_other_files();
  if (bytes.empty()) {
    // A write of nothing cuts the file at the current position (or extends
    // it to there). The cut is made once the bytes that follow it are
    // written: a file cut to nothing and written again is flushed at its
    // close by some file systems, which costs more than the whole paging.
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at >= 0) cuts_[handle] = at;
    return {0, dos_error::none};
  }
  std::size_t done = 0;
  std::uint16_t error = put(handle, bytes, done);
  if (!error && cuts_.contains(handle)) {
    const bool full = done < bytes.size();
    error = make_cut(handle);
    // On a full disk the cut frees the rest of the file first, as it would
    // have before the write, and what is left is written after it.
    if (!error && full) error = put(handle, bytes, done);
  }
  return {static_cast<std::uint16_t>(done), error};
}

// Writes `bytes` from `done` on, counting what is written into `done` and
// into the handle's waiting cut. No room left (the disk, a quota, the
// file-size limit) ends it short, which is how DOS tells a full disk.
std::uint16_t HostDos::put(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& done) {
  const auto found = cuts_.find(handle);
  off_t* cut = found == cuts_.end() ? nullptr : &found->second;
  // A FIFO or a device may take the bytes slowly, or wait for a reader for ever: what was
  // asked from outside is served before each write to it, and after one that a request cut
  // short. A file takes its bytes at once; its line is never dropped so.
  const bool may_wait = is_character_device(handle);
  while (done < bytes.size()) {
    if (may_wait) console_.serve_requests();
    const ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (cut) *cut += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
    return write_failure(handle, errno);
  }
  return dos_error::none;
}

// The waiting cut of a handle, if any, at the end of what was written since.
std::uint16_t HostDos::make_cut(Handle handle) {
  const auto cut = cuts_.find(handle);
  if (cut == cuts_.end()) return dos_error::none;
  const off_t at = cut->second;
  cuts_.erase(cut);
  if (!cut_file(handle, at)) return write_failure(handle, errno);
  return dos_error::none;
}

// Bytes written one by one to redirected standard output would each be
// added to its buffer, which can take them all at once.
void HostDos::write_each(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_output_ && !is_console(1)) {
    standard_output_->add(bytes);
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

std::uint16_t HostDos::information_of(const struct stat& st) {
  if (S_ISCHR(st.st_mode)) return device_bits::character_device | device_bits::null_device;
  // A FIFO or a socket is a character device too: its bytes pass through.
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return device_bits::character_device;
  return current_drive();
}

// What a file opened here is was seen at its open.
DosResult<std::uint16_t> HostDos::other_information(Handle handle) {
  if (const auto known = opened_.find(handle); known != opened_.end()) {
    return {known->second, dos_error::none};
  }
  struct stat st {};
  if (::fstat(handle, &st) != 0) return {0, fail(dos_error::invalid_handle)};
  return {information_of(st), dos_error::none};
}

std::uint16_t HostDos::set_device_information(Handle handle, std::uint16_t) {
  if (opened_.contains(handle)) return dos_error::none;
  struct stat st {};
  return ::fstat(handle, &st) == 0 ? dos_error::none : fail(dos_error::invalid_handle);
}

DosResult<std::string> HostDos::current_directory(std::uint8_t drive) {
  if (drive != 0 && drive != 3) return {{}, fail(dos_error::invalid_drive)};
  std::optional<std::string> current = disk_.current_directory();
  if (!current) return {{}, fail(dos_error::invalid_drive)};
  return {std::move(*current), dos_error::none};
}

}  // namespace vornel::platform::host
