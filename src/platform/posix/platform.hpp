#pragma once

#include <memory>

#include "platform/dos/hosted_dos.hpp"
#include "platform/pc/host_machine.hpp"
#include "platform/platform.hpp"
#include "platform/posix/console.hpp"
#include "platform/posix/files.hpp"
#include "platform/posix/keyboard.hpp"
#include "platform/posix/outside_requests.hpp"
#include "platform/posix/standard_handles.hpp"
#include "platform/posix/system_calls.hpp"
#include "platform/terminal/terminal_video.hpp"

namespace vornel::platform::posix {

// The real platform: the host file system as drive C: and the drives that
// the environment maps (see dos::Drives), the console terminal as monitor
// and keyboard. The terminal is opened only at the first screen or keyboard
// operation, so a run with both standard handles redirected never touches
// it. The signals of the process are caught from the start
// (see Signals::catch_all).
class HostPlatform : private dos::ConsoleDevice {
 public:
  // The process's environment is read here, once, and nowhere else.
  HostPlatform();

  Platform platform() { return {dos_, video_, keyboard_, machine_}; }

  // Settles the redirected standard handles (the output written out, the
  // input's file offset set to the first byte not used) and gives the
  // terminal back (also done on destruction).
  void restore_terminal() { terminal_.restore(); }
  // Ends the process as the signal that asked for the end of the run does
  // (SIGHUP for a hang-up), once the terminal is given back; returns when
  // the run ended of itself.
  void end_as_asked() { terminal_.signals().end_as_asked(); }

 private:
  explicit HostPlatform(std::vector<std::string> environment);
  // What the environment says of the terminal and the drives, read once.
  struct Settings {
    terminal::TerminalModes modes;
    terminal::TerminalKind kind;
    terminal::KeySettings keys;
  };
  // The environment is taken by reference, so that the settings are read
  // from it before the DOS takes it over.
  HostPlatform(const Settings& settings, std::vector<std::string>&& environment);
  static Settings settings_of(const std::vector<std::string>& environment);

  void write_char(std::uint8_t ch) override { video_.teletype(ch); }
  std::uint8_t read_char() override {
    return static_cast<std::uint8_t>(keyboard_.read_key(false) & 0xFF);
  }
  void discard_type_ahead() override { keyboard_.discard_type_ahead(); }
  void serve_requests() override { requests_.serve(); }

  // What the process needs before anything else: the standard handles that
  // are closed at start opened on /dev/null, before anything can take their
  // numbers, so no file ever lands on them; and SIGPIPE and SIGXFSZ ignored,
  // so that a write to a reader that has gone, or past the file-size limit,
  // is a write that fails (passed over on standard output, a full disk on a
  // file) instead of the end of the process.
  struct ProcessStart {
    ProcessStart();
  };

  ProcessStart process_start_;
  // The system calls of the DOS's files: the real ones.
  SystemCalls calls_;
  std::unique_ptr<dos::HostFiles> files_ = host_files(calls_);
  // The redirected standard handles outlast the terminal, which settles
  // them when given back.
  StandardHandles standard_{calls_, terminal_, video_, requests_};
  Tty terminal_;
  terminal::TerminalVideo video_;
  OutsideRequests requests_;
  HostKeyboard keyboard_;
  pc::HostMachine machine_;
  dos::HostedDos dos_;
};

}  // namespace vornel::platform::posix
