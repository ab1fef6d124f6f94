#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/console_device.hpp"
#include "platform/dos/hosted_dos.hpp"
#include "platform/pc/host_machine.hpp"
#include "platform/platform.hpp"
#include "platform/terminal/terminal_video.hpp"
#include "platform/windows/console.hpp"
#include "platform/windows/files.hpp"
#include "platform/windows/keyboard.hpp"
#include "platform/windows/lifetime.hpp"
#include "platform/windows/outside_requests.hpp"
#include "platform/windows/standard_handles.hpp"
#include "platform/windows/system_calls.hpp"

namespace vornel::platform::windows {

// The C library's standard output and error in binary mode, as on every
// other host, so that what it prints (the answers to the command line) has
// the same bytes everywhere: a line ends with LF alone.
void binary_c_streams();

// The real platform on Windows: the host's own drives and the drives that
// the environment maps (see dos::Drives) as the DOS drives, the console as
// monitor and keyboard. The console is opened only at the first screen or
// keyboard operation, so a run with both standard handles redirected never
// touches it. The console's control events are taken from the start (see
// WinLifetime).
class WinPlatform : private dos::ConsoleDevice {
 public:
  // The process's environment is read here, once, and nowhere else.
  WinPlatform();

  Platform platform() { return {dos_, video_, keyboard_, machine_}; }

  // Settles the redirected standard handles (the output written out, the
  // input's file offset set to the first byte not used) and gives the
  // console back (also done on destruction).
  void restore_terminal();
  // The run ended as asked (a close of the console): nothing is left to do
  // but to end, which main does.
  void end_as_asked() {}

 private:
  void write_char(std::uint8_t ch) override { video_.teletype(ch); }
  std::uint8_t read_char() override {
    return static_cast<std::uint8_t>(keyboard_.read_key(false) & 0xFF);
  }
  void discard_type_ahead() override { keyboard_.discard_type_ahead(); }
  void serve_requests() override { requests_.serve(console_.keyboard() != INVALID_HANDLE_VALUE); }

  // The environment as read once: the drives are told from it, and the DOS
  // keeps it.
  explicit WinPlatform(const std::vector<std::string>& environment);

  static void give_back_after_crash(void* platform);

  // What the process needs before anything else: a standard handle that it
  // was started without is NUL, so that reading it is the end of the data
  // and writing it goes nowhere, as on a DOS where it is redirected there.
  struct ProcessStart {
    ProcessStart();
  };

  ProcessStart process_start_;
  // The Win32 calls of the DOS's files: the real ones.
  SystemCalls calls_;
  std::unique_ptr<dos::HostFiles> files_ = host_files(calls_);
  WinLifetime lifetime_{give_back_after_crash, this};
  WinConsole console_;
  terminal::TerminalVideo video_{console_, {.charset = terminal::Charset::utf8, .osc = false}};
  WinRequests requests_{lifetime_, console_, video_};
  // Redirected standard input waits in slices, each one a wait of the
  // program's where the screen is shown and requests are served.
  WinStandardHandles standard_{[this] {
    if (console_.is_open()) video_.present();
    serve_requests();
  }};
  WinKeyboard keyboard_{console_, lifetime_, requests_};
  pc::HostMachine machine_;
  dos::HostedDos dos_;
};

}  // namespace vornel::platform::windows
