#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/console_dos.hpp"
#include "platform/dos/dos_errors.hpp"
#include "platform/dos/drives.hpp"
#include "platform/dos/handle_table.hpp"
#include "platform/dos/host_files.hpp"
#include "platform/dos/replacements.hpp"
#include "platform/dos/standard_streams.hpp"
#include "platform/machine.hpp"

namespace vornel::platform::dos {

// DOS on a host: file services on the host's drives through its primitive
// file services, DOS's own handle numbers, and the standard handles that
// are the console served by the console device. A hardware condition
// interrupts through the machine's vector 24h.
//
// The standard handles are served by `standard`, which is told before any
// other file is touched; without it (a DOS that serves only files) they are
// not its to serve.
//
// Files are shared with the other programs of the installation: a file
// opened for writing is locked from its open to its close (a second writer,
// or a reader that honours locks, is refused with a sharing violation), and
// is replaced whole at its close (see Replacements), so a reader finds the
// old bytes or the new.
// A file that this run holds is its own to open again; where the host's
// locks bind this run's own handles too, every handle of this run to the
// file reaches it through the handle that holds it, and the lock stays
// until the last of them is closed.
class HostedDos final : public ConsoleDos {
 public:
  // `files` and `console` must outlive this DOS.
  HostedDos(HostFiles& files, Drives drives, ConsoleDevice& console, Machine& machine,
            std::vector<std::string> environment, StandardStreams* standard = nullptr);
  ~HostedDos() override;
  HostedDos(const HostedDos&) = delete;
  HostedDos& operator=(const HostedDos&) = delete;

  DosResult<Handle> open(DosPath path, Access access) override;
  DosResult<Handle> create(DosPath path, std::uint8_t attributes) override;
  std::uint16_t close(Handle handle) override;
  void write_each(Handle handle, std::span<const std::uint8_t> bytes) override;
  std::uint16_t set_device_information(Handle handle, std::uint16_t word) override;
  std::uint16_t extended_error() override { return errors_.extended_error(); }
  void disk_reset() override {}
  std::uint8_t current_drive() override { return drives_.current_drive(); }
  DosResult<std::string> current_directory(std::uint8_t drive) override;
  std::uint16_t version() override { return 0x1E03; }  // DOS 3.30
  std::vector<std::string> environment() override { return environment_; }
  bool break_checking() override { return break_checking_; }
  void set_break_checking(bool on) override { break_checking_ = on; }

 private:
  bool is_console(Handle handle) const override;
  ConsoleDevice& console() override { return console_; }
  DosResult<std::uint16_t> read_other(Handle handle, std::span<std::uint8_t> into) override;
  DosResult<std::uint16_t> write_other(Handle handle, std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> other_information(Handle handle) override;

  DosResult<Handle> open_device(DosDevice device);
  DosResult<Handle> add(OpenFile file);
  void before_other_files();
  HostError take_shared_file(OpenFile& file, Access access);
  HostError take_write_lock(OpenFile& file);
  std::uint16_t sharing_refusal(HostError refused);
  HostError empty_unless_held(OpenFile& file, const HostStatus& status);
  HostFile io_file(const OpenFile& file);
  void hand_on_lock(Handle closed);
  std::optional<std::uint64_t> place_of(const OpenFile& file) const;
  DosResult<std::uint16_t> read_file(OpenFile& file, std::span<std::uint8_t> into);
  DosResult<std::uint16_t> read_standard(Handle handle, std::span<std::uint8_t> into);
  DosResult<std::uint16_t> write_standard(Handle handle, std::span<const std::uint8_t> bytes);
  std::uint16_t cut(Handle handle, OpenFile& file);
  DosResult<Handle> reopen(std::optional<OpenFile> held, Access access);
  DosResult<Handle> open_once(DosPath path, Access access, bool last_look);
  DosResult<Handle> look_again(const HostPath& path);
  DosResult<Handle> create_once(DosPath path, std::uint8_t attributes, const Drive::Place* known,
                                bool last_look);
  void close_host_files(const OpenFile& file);
  DosResult<std::uint16_t> add_to_line(OpenFile& file, std::span<const std::uint8_t> bytes);
  std::uint16_t write_line_out(OpenFile& file);
  std::uint16_t put(OpenFile& file, std::span<const std::uint8_t> bytes, std::size_t& done);
  std::uint16_t information_of(HostKind kind, std::uint8_t drive) const;

  HostFiles& files_;
  Drives drives_;
  ConsoleDevice& console_;
  DosErrors errors_;
  std::vector<std::string> environment_;
  StandardStreams* standard_;
  HandleTable handles_;
  Replacements replacements_;
  // What the last open found missing, for the create that follows it.
  struct Missing {
    std::string path;
    std::string written;
    bool relative;
    Drive::Place place;
  };
  std::optional<Missing> missing_;
  mutable std::array<std::optional<bool>, 3> standard_is_console_;
  bool break_checking_ = false;
};

}  // namespace vornel::platform::dos
