#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vornel::platform::host {

// The controlling terminal, opened at its first use: raw mode while the
// program runs, and the terminal given back as it was at every way out
// (normal end, error, SIGTERM, SIGHUP, SIGINT, a crash).
class TerminalSession {
 public:
  TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // Opens /dev/tty and puts it in raw mode; false when there is no terminal.
  bool open();
  bool is_open() const { return fd_ >= 0; }
  // The terminal has gone (hang-up, end of its input).
  bool hung_up() const { return hung_up_; }
  int fd() const { return fd_; }

  // Output is collected and sent in one write at flush.
  void send(std::string_view bytes) { pending_ += bytes; }
  void flush();

  // Reads one byte, waiting at most timeout_ms (negative: for ever); -1 when
  // none came.
  int read_byte(int timeout_ms);

  // The text that gives the terminal back its ordinary state, sent before
  // the mode is restored (set by the monitor).
  void set_farewell(std::string text) { farewell_ = std::move(text); }

  // Restores the terminal: the farewell text, then the saved mode.
  void restore();

  // Rows and columns of the terminal window.
  std::pair<int, int> size() const;

 private:
  void install_signal_handlers();

  int fd_ = -1;
  bool hung_up_ = false;
  termios saved_{};
  std::string pending_;
  std::string farewell_;
};

}  // namespace vornel::platform::host
