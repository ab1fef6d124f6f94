/*
 * Answers DOS calls from two places: standard handles are served from text held in memory, other
 * handles and paths by the disk that make_disk built. Calls that a test can make fail pass through
 * request, which takes the planned fault first and reaches the disk only if meet gives no answer
 * in its place. Failures leave their extended error in extended_error_ for a later call to fetch.
 */
#include "platform/sim/sim_dos.hpp"

namespace vornel::platform::sim {

// Members are initialised in the order of their declaration, so console_ must be declared before
// files_, whose maker is handed it.
SimDos::SimDos(const DiskMaker& make_disk, SimVideo& video, SimKeyboard& keyboard, Machine& machine)
    : console_(video, keyboard), machine_(machine), files_(make_disk(console_, machine)) {}

void SimDos::redirect_input(std::string bytes) {
  input_is_console_ = false;
  input_ = std::move(bytes);
  input_at_ = 0;
}

template <class Result>
Result SimDos::noted(Result result) {
  // Copied on failure only, so a success leaves the extended error of an earlier failure standing.
  if (!result.ok()) extended_error_ = files_->extended_error();
  return result;
}

// An answer stands in for the disk call; nullopt, given only after an Action that returned, lets
// the call go on.
std::optional<DosResult<std::uint16_t>> SimDos::meet(const Fault& fault) {
  const Fault::Kind& kind = fault.kind();
  if (const auto* refusal = std::get_if<Fault::Refusal>(&kind)) {
    extended_error_ = refusal->extended;
    return DosResult<std::uint16_t>{0, refusal->error};
  }
  if (const auto* short_write = std::get_if<Fault::ShortWrite>(&kind)) {
    return DosResult<std::uint16_t>{short_write->written, dos_error::none};
  }
  if (const auto* critical = std::get_if<Fault::Critical>(&kind)) {
    // Set before the interrupt, so that a critical-error handler that asks for the extended error
    // finds this one.
    extended_error_ = critical->extended;
    interrupt(machine_, vector_number::critical_error, {critical->condition});
    return DosResult<std::uint16_t>{0, dos_error::access_denied};
  }
  std::get<Fault::Action>(kind).run();
  return std::nullopt;
}

template <class DiskCall>
DosResult<std::uint16_t> SimDos::request(DosCall call, std::size_t bytes_asked,
                                         DiskCall disk_call) {
  if (const std::optional<Fault> fault = faults_.take(call, bytes_asked)) {
    if (const auto answer = meet(*fault)) return *answer;
  }
  return noted(disk_call());
}

DosResult<Handle> SimDos::open(DosPath path, Access access) {
  return request(DosCall::open, 0, [&] { return files_->open(path, access); });
}

DosResult<Handle> SimDos::create(DosPath path, std::uint8_t attributes) {
  return request(DosCall::create, 0, [&] { return files_->create(path, attributes); });
}

std::uint16_t SimDos::close(Handle handle) {
  if (is_standard(handle)) return dos_error::none;
  // A refused close never reaches files_, so the disk still holds the handle open.
  return request(DosCall::close, 0,
                 [&] {
                   return DosResult<std::uint16_t>{0, files_->close(handle)};
                 })
      .error;
}

DosResult<std::uint16_t> SimDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  if (!is_standard(handle)) {
    return request(DosCall::read, into.size(), [&] { return files_->read(handle, into); });
  }
  std::uint16_t n = 0;
  // With 5 bytes left, a read of 8 gives 5 and the next gives 0, both without an error.
  while (n < into.size() && input_at_ < input_.size()) {
    into[n++] = static_cast<std::uint8_t>(input_[input_at_++]);
  }
  return {n, dos_error::none};
}

DosResult<std::uint16_t> SimDos::write_other(Handle handle, std::span<const std::uint8_t> bytes) {
  if (!is_standard(handle)) {
    // Counted apart, so that an empty write does not use up a fault planned for a write.
    const DosCall call = bytes.empty() ? DosCall::cut : DosCall::write;
    return request(call, bytes.size(), [&] { return files_->write(handle, bytes); });
  }
  output_.append(bytes.begin(), bytes.end());
  ++output_writes_;
  return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
}

DosResult<std::uint16_t> SimDos::other_information(Handle handle) {
  // A bare drive number leaves bit 7 clear, which in DOS marks a file and not a device.
  if (is_standard(handle)) return {current_drive(), dos_error::none};
  return noted(files_->device_information(handle));
}

std::uint16_t SimDos::set_device_information(Handle handle, std::uint16_t word) {
  if (is_standard(handle)) return dos_error::none;
  return request(DosCall::set_device_information, 0,
                 [&] {
                   return DosResult<std::uint16_t>{0, files_->set_device_information(handle, word)};
                 })
      .error;
}

// A request of its own, so that a test can have a critical condition arise
// while the buffers are written back.
void SimDos::disk_reset() {
  services_.push_back(Service::disk_reset);
  // The answer is dropped, yet a Refusal still skips the disk's own reset and leaves its extended
  // error behind.
  request(DosCall::disk_reset, 0, [&] {
    files_->disk_reset();
    return DosResult<std::uint16_t>{};
  });
}

std::uint16_t SimDos::extended_error() {
  services_.push_back(Service::extended_error);
  return extended_error_;
}

DosResult<std::string> SimDos::current_directory(std::uint8_t drive) {
  return noted(files_->current_directory(drive));
}

}  // namespace vornel::platform::sim
