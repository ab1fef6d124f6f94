#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::platform {

using Handle = std::uint16_t;

// DOS error codes, as the function interrupt reports them (0: success).
namespace dos_error {
inline constexpr std::uint16_t none = 0;
inline constexpr std::uint16_t file_not_found = 2;
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t too_many_open_files = 4;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t invalid_handle = 6;
inline constexpr std::uint16_t invalid_drive = 15;
inline constexpr std::uint16_t sharing_violation = 0x20;
inline constexpr std::uint16_t lock_violation = 0x21;
inline constexpr std::uint16_t cannot_make_entry = 0x52;
}  // namespace dos_error

// Critical-error codes that DOS hands to the handler of vector 24h.
namespace critical {
inline constexpr std::uint8_t write_protected = 0x00;
inline constexpr std::uint8_t unknown_unit = 0x01;
inline constexpr std::uint8_t not_ready = 0x02;
inline constexpr std::uint8_t unknown_media = 0x07;
inline constexpr std::uint8_t out_of_paper = 0x09;
inline constexpr std::uint8_t write_fault = 0x0A;
inline constexpr std::uint8_t general_failure = 0x0C;
}  // namespace critical

// Bits of the device-information word (function 44h, subfunction 00h).
namespace device_bits {
inline constexpr std::uint16_t console_input = 0x0001;
inline constexpr std::uint16_t console_output = 0x0002;
inline constexpr std::uint16_t null_device = 0x0004;
inline constexpr std::uint16_t raw = 0x0020;
inline constexpr std::uint16_t character_device = 0x0080;
}  // namespace device_bits

template <class T>
struct DosResult {
  T value{};
  std::uint16_t error = dos_error::none;
  bool ok() const { return error == dos_error::none; }
};

enum class Access : std::uint8_t { read = 0, write = 1 };

// A file's name as the program hands it to DOS: the full path in DOS form,
// and the same path with each part as the name was written, before the name
// rules put it in upper case and shortened it (empty when it is `path`
// itself). DOS itself goes by `path` alone; a disk whose own names are
// longer may tell by `written` which of its entries that share a short form
// the name means, and a disk whose directories may be moved while it runs
// finds a name that was `relative` (the drive's current directory put in
// front of it) in its current directory, wherever that has gone.
struct DosPath {
  std::string_view path;
  std::string_view written = {};
  bool relative = false;
};

// What DOS reports to the critical-error handler for a hardware condition.
struct CriticalCondition {
  std::uint8_t code = critical::general_failure;
  bool disk = true;  // a disk failure, or a block device
};

// The file services of DOS: what a DOS serves from its disk, for every
// handle that it does not keep to itself. Paths are full DOS paths
// ("C:\\DIR\\FILE.EXT"); results carry DOS error codes. When a hardware
// condition arises during a file service, the critical-error interrupt (the
// machine's vector 24h) comes with it before the service returns; its
// handler may throw, which abandons the service.
class FileDisk {
 public:
  virtual ~FileDisk() = default;

  // Files (3Dh, 3Ch, 3Eh, 3Fh, 40h). A write of zero bytes cuts or extends the
  // file at its current position.
  virtual DosResult<Handle> open(DosPath path, Access access) = 0;
  virtual DosResult<Handle> create(DosPath path, std::uint8_t attributes) = 0;
  virtual std::uint16_t close(Handle handle) = 0;
  virtual DosResult<std::uint16_t> read(Handle handle, std::span<std::uint8_t> into) = 0;
  virtual DosResult<std::uint16_t> write(Handle handle, std::span<const std::uint8_t> bytes) = 0;

  // Device information (44h, subfunctions 00h and 01h).
  virtual DosResult<std::uint16_t> device_information(Handle handle) = 0;
  virtual std::uint16_t set_device_information(Handle handle, std::uint16_t word) = 0;

  // Extended error of the last failed call (59h); disk reset (0Dh).
  virtual std::uint16_t extended_error() = 0;
  virtual void disk_reset() = 0;

  // The current directory of a drive (47h: drive 1 is A, 0 the current
  // one), without drive or leading backslash.
  virtual DosResult<std::string> current_directory(std::uint8_t drive) = 0;
};

// The services of the DOS function interrupt that the system uses: the file
// services, and those of the console and of the process.
class Dos : public FileDisk {
 public:
  // Each byte written with a write call of its own, in turn, whatever they
  // return. A DOS may serve such calls together where no caller can tell.
  virtual void write_each(Handle handle, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) write(handle, bytes.subspan(i, 1));
  }

  // Current drive (19h: 0 is A).
  virtual std::uint8_t current_drive() = 0;

  // Direct console output (06h): one character to standard output.
  virtual void direct_console_output(std::uint8_t ch) = 0;
  // 0Ch: discard the keyboard type-ahead, then (with 07h) read one character
  // from standard input without echo.
  virtual void discard_type_ahead() = 0;
  virtual std::uint8_t discard_and_read_character() = 0;

  // Version (30h): major in the low byte, minor in the high byte.
  virtual std::uint16_t version() = 0;
  // The environment block, one "NAME=value" entry each.
  virtual std::vector<std::string> environment() = 0;
  // Break checking (33h).
  virtual bool break_checking() = 0;
  virtual void set_break_checking(bool on) = 0;
};

// The extended error of the last failed call, where DOS keeps one (version
// 3.0 and later); none on an older DOS.
inline std::optional<std::uint16_t> known_extended_error(Dos& dos) {
  if ((dos.version() & 0xFF) < 3) return std::nullopt;
  return dos.extended_error();
}

}  // namespace vornel::platform
