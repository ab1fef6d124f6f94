#pragma once

#include "platform/dos.hpp"
#include "platform/dos/console_device.hpp"

namespace vornel::platform::dos {

// The handle services of DOS as the standard handles see them: a handle that
// is the console is served by the console device, and every other handle by
// the DOS beneath. A DOS tells which handles are the console and where the
// bytes of the others go.
class ConsoleDos : public Dos {
 public:
  // From the console: characters until CR or until the buffer is full.
  DosResult<std::uint16_t> read(Handle handle, std::span<std::uint8_t> into) final;
  // To the console: each character in turn.
  DosResult<std::uint16_t> write(Handle handle, std::span<const std::uint8_t> bytes) final;
  // The console is a character device for both input and output.
  DosResult<std::uint16_t> device_information(Handle handle) final;
  void direct_console_output(std::uint8_t ch) final;
  void discard_type_ahead() final;
  std::uint8_t discard_and_read_character() final;

 protected:
  virtual bool is_console(Handle handle) const = 0;
  virtual ConsoleDevice& console() = 0;

  // The same services for a handle that is not the console: a file, another
  // device, or a redirected standard handle.
  virtual DosResult<std::uint16_t> read_other(Handle handle, std::span<std::uint8_t> into) = 0;
  virtual DosResult<std::uint16_t> write_other(Handle handle,
                                               std::span<const std::uint8_t> bytes) = 0;
  virtual DosResult<std::uint16_t> other_information(Handle handle) = 0;
};

}  // namespace vornel::platform::dos
