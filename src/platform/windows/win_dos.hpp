#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/hosted_dos.hpp"
#include "platform/machine.hpp"
#include "platform/windows/win_drives.hpp"
#include "platform/windows/win_shared_files.hpp"
#include "platform/windows/win_standard_handles.hpp"

namespace vornel::platform::windows {

// DOS on Windows: file services on the host's drives through the Win32 API,
// and the standard handles that are the console served by the console
// device. Handles 0 to 2 are the process's standard handles; a file opened
// gets the lowest free number from 5 up. A hardware condition interrupts
// through the machine's vector 24h.
//
// The standard handles that are not the console are served by `standard`
// when one is given, which is told before any other file is touched.
//
// Files are shared with the other programs of the installation, through
// locks rather than share modes (every handle lets others read, write and
// delete): a file opened for writing is locked from its open to its close,
// so a second writer, or a reader, is refused with a sharing violation; a
// cut is made at once, so a reader finds the old bytes, none, or the new.
// Windows enforces the lock against every other handle, this run's own
// included: the handles of this run to a file it holds all reach it through
// the handle that holds it, each at its own place.
class WinDos final : public HostedDos {
 public:
  WinDos(WinDrives drives, ConsoleDevice& console, Machine& machine,
         std::vector<std::string> environment, WinStandardHandles* standard = nullptr);
  ~WinDos() override;
  WinDos(const WinDos&) = delete;
  WinDos& operator=(const WinDos&) = delete;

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
  // A handle opened here.
  struct OpenFile {
    NativeHandle native = nullptr;
    bool reads = false;
    bool writes = false;
    std::uint16_t information = 0;  // the device information, as seen at the open
    bool console = false;           // CON
    // A disk file: which one, whether this handle holds its lock, and where
    // its next read or write goes.
    std::optional<FileIdentity> identity;
    bool holds_lock = false;
    std::uint64_t position = 0;
    // A pipe opened for writing: the bytes of the line being written.
    std::optional<std::vector<std::uint8_t>> line;
  };

  static OpenFile opened(NativeHandle native, bool reads, bool writes);

  bool is_console(Handle handle) const override;
  ConsoleDevice& console() override { return console_; }
  DosResult<std::uint16_t> read_other(Handle handle, std::span<std::uint8_t> into) override;
  DosResult<std::uint16_t> write_other(Handle handle, std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> other_information(Handle handle) override;

  DosResult<Handle> open_device(DosDevice device);
  DosResult<Handle> add(OpenFile file, std::uint8_t drive);
  std::uint16_t from_win32(std::uint32_t error, bool disk = true);
  void before_other_files();
  bool holds(const FileIdentity& file) const;
  NativeHandle io_handle(const OpenFile& file) const;
  void hand_on_lock(Handle closed);
  DosResult<std::uint16_t> read_standard(Handle handle, std::span<std::uint8_t> into);
  DosResult<std::uint16_t> write_standard(Handle handle, std::span<const std::uint8_t> bytes);
  std::uint16_t cut(OpenFile& file);
  DosResult<std::uint16_t> add_to_line(Handle handle, std::span<const std::uint8_t> bytes);
  std::uint16_t write_line_out(OpenFile& file);
  std::uint16_t put(OpenFile& file, std::span<const std::uint8_t> bytes, std::size_t& done);
  std::uint16_t write_failure(const OpenFile& file, std::uint32_t error);

  WinDrives drives_;
  ConsoleDevice& console_;
  std::vector<std::string> environment_;
  WinStandardHandles* standard_;
  std::map<Handle, OpenFile> files_;
  mutable std::array<std::optional<bool>, 3> standard_is_console_;
  bool break_checking_ = false;
};

}  // namespace vornel::platform::windows
