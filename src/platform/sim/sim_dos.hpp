#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/dos/console_dos.hpp"
#include "platform/machine.hpp"
#include "platform/sim/dos_faults.hpp"
#include "platform/sim/sim_keyboard.hpp"
#include "platform/sim/sim_video.hpp"

namespace vornel::platform::sim {

// The disk of a sim DOS, made for its console device (which a file opened
// as CON reads and writes) and its machine (whose vector 24h a critical
// condition of the disk interrupts through).
using DiskMaker =
    std::function<std::unique_ptr<FileDisk>(dos::ConsoleDevice& console, Machine& machine)>;

// DOS for tests: the disk is one that the test chooses, the standard handles are a scripted input
// and a captured output, each either redirected or the console (the sim keyboard and adapter). The
// file services can be made to fail on request. A critical condition interrupts through the
// machine's vector 24h.
class SimDos : public dos::ConsoleDos {
 public:
  SimDos(const DiskMaker& make_disk, SimVideo& video, SimKeyboard& keyboard, Machine& machine);

  DosResult<Handle> open(DosPath path, Access access) override;
  DosResult<Handle> create(DosPath path, std::uint8_t attributes) override;
  std::uint16_t close(Handle handle) override;
  std::uint16_t set_device_information(Handle handle, std::uint16_t word) override;
  std::uint16_t extended_error() override;
  void disk_reset() override;
  std::uint8_t current_drive() override { return 2; }
  DosResult<std::string> current_directory(std::uint8_t drive) override;
  std::uint16_t version() override { return version_; }
  std::vector<std::string> environment() override { return environment_; }
  bool break_checking() override { return break_checking_; }
  void set_break_checking(bool on) override { break_checking_ = on; }

  // For tests.
  void redirect_input(std::string bytes);
  void redirect_output() { output_is_console_ = false; }
  const std::string& output() const { return output_; }
  // How many writes made the redirected output.
  std::size_t output_writes() const { return output_writes_; }
  void set_version(std::uint16_t v) { version_ = v; }
  void set_environment(std::vector<std::string> e) { environment_ = std::move(e); }
  DosFaults& faults() { return faults_; }
  // The disk resets and the reads of the extended error, in the order made.
  enum class Service { disk_reset, extended_error };
  const std::vector<Service>& services() const { return services_; }

 private:
  // The sim keyboard and adapter as the console device.
  class Console : public dos::ConsoleDevice {
   public:
    Console(SimVideo& video, SimKeyboard& keyboard) : video_(video), keyboard_(keyboard) {}
    void write_char(std::uint8_t ch) override { video_.teletype(ch); }
    std::uint8_t read_char() override {
      return static_cast<std::uint8_t>(keyboard_.read_key(false) & 0xFF);
    }
    void discard_type_ahead() override { keyboard_.discard(); }

   private:
    SimVideo& video_;
    SimKeyboard& keyboard_;
  };

  // Standard input is the console or not as a whole, and so is standard
  // output (handles 1 and 2).
  bool is_console(Handle handle) const override {
    return handle == 0 ? input_is_console_ : is_standard(handle) && output_is_console_;
  }
  dos::ConsoleDevice& console() override { return console_; }
  DosResult<std::uint16_t> read_other(Handle handle, std::span<std::uint8_t> into) override;
  DosResult<std::uint16_t> write_other(Handle handle, std::span<const std::uint8_t> bytes) override;
  DosResult<std::uint16_t> other_information(Handle handle) override;

  static bool is_standard(Handle h) { return h <= 2; }
  // A file request: the planned fault, if any, else the disk's answer.
  template <class DiskCall>
  DosResult<std::uint16_t> request(DosCall call, std::size_t bytes_asked, DiskCall disk_call);
  // The answer of a fault, or none when the request goes on to the disk.
  std::optional<DosResult<std::uint16_t>> meet(const Fault& fault);
  // A failure of the disk leaves its extended error.
  template <class Result>
  Result noted(Result result);

  Console console_;
  Machine& machine_;
  std::unique_ptr<FileDisk> files_;
  DosFaults faults_;
  std::uint16_t extended_error_ = 0;
  std::vector<Service> services_;
  bool input_is_console_ = true;
  bool output_is_console_ = true;
  std::string input_;
  std::size_t input_at_ = 0;
  std::string output_;
  std::size_t output_writes_ = 0;
  std::uint16_t version_ = 0x1E03;
  std::vector<std::string> environment_;
  bool break_checking_ = false;
};

}  // namespace vornel::platform::sim
