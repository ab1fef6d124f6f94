/*
 * Sends each handle call to the console device or to the DOS beneath, asking is_console anew every
 * time. The character services go through read and write on handles 0 and 1, so they follow a
 * redirected standard handle as well.
 */
#include "platform/dos/console_dos.hpp"

namespace vornel::platform::dos {

DosResult<std::uint16_t> ConsoleDos::read(Handle handle, std::span<std::uint8_t> into) {
  if (!is_console(handle)) return read_other(handle, into);
  std::uint16_t n = 0;
  while (n < into.size()) {
    const std::uint8_t ch = console().read_char();
    into[n++] = ch;
    // The CR is stored and counted before the loop ends, and no LF is added: A, B, CR into eight
    // bytes returns 3.
    if (ch == '\r') break;
  }
  return {n, dos_error::none};
}

DosResult<std::uint16_t> ConsoleDos::write(Handle handle, std::span<const std::uint8_t> bytes) {
  if (!is_console(handle)) return write_other(handle, bytes);
  for (std::uint8_t ch : bytes) console().write_char(ch);
  return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
}

DosResult<std::uint16_t> ConsoleDos::device_information(Handle handle) {
  if (!is_console(handle)) return other_information(handle);
  return {static_cast<std::uint16_t>(device_bits::character_device | device_bits::console_input |
                                     device_bits::console_output),
          dos_error::none};
}

void ConsoleDos::direct_console_output(std::uint8_t ch) {
  const std::uint8_t byte[1] = {ch};
  write(1, byte);
}

void ConsoleDos::discard_type_ahead() {
  if (is_console(0)) console().discard_type_ahead();
}

std::uint8_t ConsoleDos::discard_and_read_character() {
  discard_type_ahead();
  // Stays 0 when a redirected input gives no byte, since the result of the read is dropped.
  std::uint8_t byte[1] = {0};
  read(0, byte);
  return byte[0];
}

}  // namespace vornel::platform::dos
