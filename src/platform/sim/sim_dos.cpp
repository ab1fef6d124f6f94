#include "platform/sim/sim_dos.hpp"

#include "platform/host/host_disk.hpp"

namespace vornel::platform::sim {

SimDos::SimDos(std::string disk_root, std::string working_directory, SimVideo& video,
               SimKeyboard& keyboard)
    : console_(video, keyboard),
      files_(host::HostDisk(std::move(disk_root), std::move(working_directory)), console_, {}) {}

void SimDos::redirect_input(std::string bytes) {
  input_is_console_ = false;
  input_ = std::move(bytes);
  input_at_ = 0;
}

std::uint16_t SimDos::close(Handle handle) {
  return is_standard(handle) ? dos_error::none : files_.close(handle);
}

DosResult<std::uint16_t> SimDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  if (!is_standard(handle)) return files_.read(handle, into);
  std::uint16_t n = 0;
  while (n < into.size() && input_at_ < input_.size()) {
    into[n++] = static_cast<std::uint8_t>(input_[input_at_++]);
  }
  return {n, dos_error::none};
}

DosResult<std::uint16_t> SimDos::write_other(Handle handle, std::span<const std::uint8_t> bytes) {
  if (!is_standard(handle)) return files_.write(handle, bytes);
  output_.append(bytes.begin(), bytes.end());
  return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
}

DosResult<std::uint16_t> SimDos::other_information(Handle handle) {
  if (!is_standard(handle)) return files_.device_information(handle);
  return {current_drive(), dos_error::none};
}

std::uint16_t SimDos::set_device_information(Handle handle, std::uint16_t word) {
  return is_standard(handle) ? dos_error::none : files_.set_device_information(handle, word);
}

}  // namespace vornel::platform::sim
