#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>

#include "platform/dos/hosted_dos.hpp"
#include "platform/machine.hpp"
#include "platform/posix/host_disk.hpp"
#include "platform/posix/host_drives.hpp"
#include "platform/posix/redirected_standard_handles.hpp"
#include "platform/posix/shared_files.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// DOS on the host: file services on the host's drives, host file descriptors as
// handles, and the standard handles that are the terminal served by the
// console device. A hardware condition interrupts through the machine's
// vector 24h.
//
// The standard handles that are not the terminal are served by `standard`
// when one is given (see StandardHandles), which is told before any other
// file is touched; else they are host file descriptors like the others.
//
// Files are shared with the other programs of the installation: a file
// opened for writing is locked from its open to its close (a second writer,
// or a reader that honours locks, is refused with a sharing violation), and
// a cut is made at once, so a reader finds the old bytes, none, or the new.
class HostDos final : public HostedDos {
 public:
  // Every system call on files is made through `calls`, which must outlive
  // this DOS.
  HostDos(const SystemCalls& calls, HostDrives drives, ConsoleDevice& console, Machine& machine,
          std::vector<std::string> environment, RedirectedStandardHandles* standard = nullptr);

  DosResult<Handle> open(DosPath path, Access access) override;
  DosResult<Handle> create(DosPath path, std::uint8_t attributes) override;
  std::uint16_t close(Handle handle) override;
  void write_each(Handle handle, std::span<const std::uint8_t> bytes) override;
  std::uint16_t set_device_information(Handle handle, std::uint16_t word) override;
  void disk_reset() override {}
  std::uint8_t current_drive() override { return drives_.current_drive(); }
  DosResult<std::string> current_directory(std::uint8_t drive) override;
  std::uint16_t version() override { return 0x1E03; }  // DOS 3.30
  std::vector<std::string> environment() override { return environment_; }
  bool break_checking() override { return break_checking_; }
  void set_break_checking(bool on) override { break_checking_ = on; }

 private:
  // A standard handle that is the terminal is the console; every other
  // handle is a host file descriptor.
  bool is_console(Handle handle) const override;
  ConsoleDevice& console() override { return console_; }
  DosResult<std::uint16_t> read_other(Handle handle, std::span<std::uint8_t> into) override;
  DosResult<std::uint16_t> write_other(Handle handle, std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> other_information(Handle handle) override;

  DosResult<Handle> open_device(DosDevice device);
  std::uint16_t from_errno(int error);
  std::uint16_t write_failure(Handle handle, int error);
  void before_other_files();
  bool take_shared_file(Handle handle, Access access, const struct stat& st);
  bool empty_unless_held(int fd);
  bool holds(const FileIdentity& file) const;
  std::uint16_t cut(Handle handle);
  DosResult<std::uint16_t> add_to_line(std::vector<std::uint8_t>& line, Handle handle,
                                       std::span<const std::uint8_t> bytes);
  std::uint16_t write_line_out(Handle handle);
  std::uint16_t put(Handle handle, std::span<const std::uint8_t> bytes, std::size_t& done);
  std::uint16_t information_of(const struct stat& st, std::uint8_t drive);
  bool is_character_device(Handle handle) const;

  const SystemCalls& calls_;
  HostDrives drives_;
  ConsoleDevice& console_;
  std::vector<std::string> environment_;
  RedirectedStandardHandles* standard_;
  std::set<Handle> console_handles_;  // handles of CON
  // The files this run holds locked, by the handle that holds each.
  std::map<Handle, FileIdentity> locked_;
  // The bytes of the line being written to each FIFO opened for writing.
  std::map<Handle, std::vector<std::uint8_t>> fifo_lines_;
  // The device information of the files opened by name.
  std::map<Handle, std::uint16_t> opened_;
  mutable std::array<std::optional<bool>, 3> standard_is_terminal_;
  bool break_checking_ = false;
};

}  // namespace vornel::platform::posix
