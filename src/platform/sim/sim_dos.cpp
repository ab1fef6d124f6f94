#include "platform/sim/sim_dos.hpp"

#include "platform/host/host_disk.hpp"
namespace vornel::platform::sim {

SimDos::SimDos(std::string disk_root, std::string working_directory, SimVideo& video,
               SimKeyboard& keyboard)
    : video_(video),
      keyboard_(keyboard),
      files_(host::HostDisk(std::move(disk_root), std::move(working_directory)), *this, {}) {}

void SimDos::redirect_input(std::string bytes) {
  input_is_console_ = false;
  input_ = std::move(bytes);
  input_at_ = 0;
}

std::uint16_t SimDos::close(Handle handle) {
  return is_standard(handle) ? dos_error::none : files_.close(handle);
}

DosResult<std::uint16_t> SimDos::read(Handle handle, std::span<std::uint8_t> into) {
  if (!is_standard(handle)) return files_.read(handle, into);
  std::uint16_t n = 0;
  if (input_is_console_) {
    while (n < into.size()) {
      into[n] = read_char();
      if (into[n++] == '\r') break;
    }
    return {n, dos_error::none};
  }
  while (n < into.size() && input_at_ < input_.size()) {
    into[n++] = static_cast<std::uint8_t>(input_[input_at_++]);
  }
  return {n, dos_error::none};
}

DosResult<std::uint16_t> SimDos::write(Handle handle, std::span<const std::uint8_t> bytes) {
  if (!is_standard(handle)) return files_.write(handle, bytes);
  for (std::uint8_t ch : bytes) {
    if (output_is_console_) {
      write_char(ch);
    } else {
      output_ += static_cast<char>(ch);
    }
  }
  return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
}

DosResult<std::uint16_t> SimDos::device_information(Handle handle) {
  if (!is_standard(handle)) return files_.device_information(handle);
  const bool console = handle == 0 ? input_is_console_ : output_is_console_;
  if (!console) return {current_drive(), dos_error::none};
  return {static_cast<std::uint16_t>(device_bits::character_device | device_bits::console_input |
                                     device_bits::console_output),
          dos_error::none};
}

std::uint16_t SimDos::set_device_information(Handle handle, std::uint16_t word) {
  return is_standard(handle) ? dos_error::none : files_.set_device_information(handle, word);
}

void SimDos::direct_console_output(std::uint8_t ch) {
  const std::uint8_t byte[1] = {ch};
  write(1, byte);
}

void SimDos::discard_type_ahead() {
  if (input_is_console_) keyboard_.discard();
}

std::uint8_t SimDos::discard_and_read_character() {
  discard_type_ahead();
  std::uint8_t byte[1] = {0};
  read(0, byte);
  return byte[0];
}

}  // namespace vornel::platform::sim
