#pragma once

#include <memory>

#include "platform/host/host_dos.hpp"
#include "platform/host/host_keyboard.hpp"
#include "platform/host/host_machine.hpp"
#include "platform/host/host_video.hpp"
#include "platform/host/terminal_session.hpp"
#include "platform/platform.hpp"

namespace vornel::platform::host {

// The real platform: the host file system as drive C:, the controlling
// terminal as monitor and keyboard. The terminal is opened only at the first
// screen or keyboard operation, so a run with both standard handles
// redirected never touches it.
class HostPlatform : private ConsoleDevice {
 public:
  // The process's environment is read here, once, and nowhere else.
  HostPlatform();

  Platform platform() { return {dos_, video_, keyboard_, machine_}; }

  // Gives the terminal back (also done on destruction).
  void restore_terminal() { terminal_.restore(); }

 private:
  explicit HostPlatform(std::vector<std::string> environment);

  void write_char(std::uint8_t ch) override { video_.teletype(ch); }
  std::uint8_t read_char() override {
    return static_cast<std::uint8_t>(keyboard_.read_key(false) & 0xFF);
  }
  void discard_type_ahead() override { keyboard_.discard_type_ahead(); }

  // Opens the standard handles that are closed at start on /dev/null, before
  // anything else can take their numbers: no file ever lands on them.
  struct StandardHandlesOpen {
    StandardHandlesOpen();
  };

  StandardHandlesOpen standard_handles_open_;
  TerminalSession terminal_;
  HostVideo video_;
  HostKeyboard keyboard_;
  HostMachine machine_;
  HostDos dos_;
};

}  // namespace vornel::platform::host
