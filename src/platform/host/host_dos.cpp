#include "platform/host/host_dos.hpp"

#include <fcntl.h>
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

}  // namespace

HostDos::HostDos(HostDisk disk, ConsoleDevice& console, std::vector<std::string> environment)
    : disk_(std::move(disk)), console_(console), environment_(std::move(environment)) {}

std::uint16_t HostDos::fail(std::uint16_t code, std::uint16_t extended) {
  extended_error_ = extended ? extended : code;
  return code;
}

// Maps a host error onto the DOS error code; the hardware conditions go to the
// critical-error handler first.
std::uint16_t HostDos::from_errno(int error, bool directory_missing) {
  switch (error) {
    case ENOENT:
      return fail(directory_missing ? dos_error::path_not_found : dos_error::file_not_found);
    case ENOTDIR:
      return fail(dos_error::path_not_found);
    case EMFILE:
    case ENFILE:
      return fail(dos_error::too_many_open_files);
    case EROFS:
      if (critical_) critical_({critical::write_protected, true});
      return fail(dos_error::access_denied);
    case EIO:
      if (critical_) critical_({critical::general_failure, true});
      return fail(dos_error::access_denied);
    default:
      return fail(dos_error::access_denied);
  }
}

DosResult<Handle> HostDos::open(std::string_view path, Access access) {
  const HostDisk::Place place = disk_.locate(path);
  if (place.error) return {0, fail(place.error)};
  const int fd = ::open(place.host_path.c_str(),
                        (access == Access::write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {0, from_errno(errno, false)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      (access == Access::write && S_ISREG(st.st_mode) && read_only_attribute(st))) {
    ::close(fd);
    return {0, fail(dos_error::access_denied)};
  }
  if (locked_by_other(fd, access)) {
    ::close(fd);
    return {0, fail(dos_error::access_denied, dos_error::sharing_violation)};
  }
  return {static_cast<Handle>(fd), dos_error::none};
}

DosResult<Handle> HostDos::create(std::string_view path, std::uint8_t attributes) {
  const HostDisk::Place place = disk_.locate(path);
  if (place.error && place.error != dos_error::file_not_found) return {0, fail(place.error)};
  const mode_t mode = (attributes & 0x01) ? 0444 : 0666;
  const int fd =
      ::open(place.host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return {0, from_errno(errno, false)};
  return {static_cast<Handle>(fd), dos_error::none};
}

std::uint16_t HostDos::close(Handle handle) {
  if (::close(handle) != 0) return from_errno(errno, false);
  return dos_error::none;
}

bool HostDos::is_console(Handle handle) const {
  return handle <= 2 && ::isatty(handle) == 1;
}

DosResult<std::uint16_t> HostDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = ::read(handle, into.data(), into.size());
    if (n >= 0) return {static_cast<std::uint16_t>(n), dos_error::none};
    if (errno != EINTR) return {0, from_errno(errno, false)};
  }
}

DosResult<std::uint16_t> HostDos::write_other(Handle handle, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    // A write of nothing cuts the file at the current position.
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at >= 0 && ::ftruncate(handle, at) != 0 && errno != EINVAL) {
      return {0, from_errno(errno, false)};
    }
    return {0, dos_error::none};
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != ENOSPC && errno != EDQUOT && errno != EFBIG) {
      if (done == 0) return {0, from_errno(errno, false)};
    }
    break;  // a full disk: a short write
  }
  return {static_cast<std::uint16_t>(done), dos_error::none};
}

DosResult<std::uint16_t> HostDos::other_information(Handle handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return {0, fail(dos_error::invalid_handle)};
  if (S_ISCHR(st.st_mode))
    return {device_bits::character_device | device_bits::null_device, dos_error::none};
  return {current_drive(), dos_error::none};
}

std::uint16_t HostDos::set_device_information(Handle handle, std::uint16_t) {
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
