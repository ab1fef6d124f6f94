#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vornel::platform::host {

// A position on the terminal, counted from 1 as the terminal reports it.
struct TerminalPosition {
  int row = 1;
  int column = 1;
};

// The controlling terminal, opened at its first use: raw mode while the
// program runs, and the terminal given back as it was at every way out
// (normal end, error, SIGTERM, SIGHUP, SIGINT, a crash). Once given back it
// is not taken again.
class TerminalSession {
 public:
  TerminalSession() = default;
  // A session over a descriptor that the caller owns and keeps open (a
  // pseudo-terminal, a pipe, /dev/null): its mode is left alone, no signal
  // is caught, and `size` stands for a window size it cannot report.
  TerminalSession(int fd, std::pair<int, int> size);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // Whether standard input or output is a terminal: the console, which the
  // program will show its screen on.
  bool serves_console() const;

  // Opens /dev/tty and puts it in raw mode; false when there is no terminal.
  bool open();
  bool is_open() const { return fd_ >= 0; }
  // The terminal has gone (hang-up, end of its input).
  bool hung_up() const { return hung_up_; }

  // Output is collected and sent in one write at flush.
  void send(std::string_view bytes) { pending_ += bytes; }
  void flush();
  // Bytes written to the terminal so far.
  std::size_t bytes_sent() const { return bytes_sent_; }

  // Reads one byte, waiting at most timeout_ms (negative: for ever); -1 when
  // none came.
  int read_byte(int timeout_ms);

  // Asks the terminal where its cursor is and waits at most timeout_ms for
  // the answer. Bytes that come meanwhile (keys typed ahead) are kept for
  // read_byte; an answer that comes too late is dropped there.
  std::optional<TerminalPosition> cursor_position(int timeout_ms);

  // Rows and columns of the terminal window.
  std::pair<int, int> size() const;

  // The text that gives the terminal back its ordinary look (colours,
  // cursor, the row to go on at), sent after everything else. It stands for
  // the terminal as it will be when the output now collected is written.
  void set_farewell(std::string_view text);

  // Called once when the terminal is given back in an orderly way, before
  // the farewell, to send what is still to be shown.
  void on_give_back(std::function<void()> last_output) { last_output_ = std::move(last_output); }

  // Restores the terminal: the last output, the farewell, then the saved mode.
  void restore();
  // The same from a signal handler: only the farewell and the saved mode.
  void restore_from_signal();

 private:
  static constexpr std::size_t kFarewellSize = 96;
  struct Farewell {
    char text[kFarewellSize] = {};
    std::size_t size = 0;
  };

  void install_signal_handlers();
  int read_from_terminal(int timeout_ms);
  bool drop_late_report();
  void write_all(std::string_view bytes);

  int fd_ = -1;
  bool owns_fd_ = true;
  bool given_back_ = false;
  bool hung_up_ = false;
  bool report_outstanding_ = false;
  std::pair<int, int> fallback_size_{24, 80};
  termios saved_{};
  std::string pending_;
  std::deque<std::uint8_t> read_ahead_;
  std::size_t bytes_sent_ = 0;
  std::function<void()> last_output_;
  // Two farewells: the one in use stays whole while the other is rewritten,
  // so a signal handler always finds a complete text.
  Farewell farewells_[2];
  volatile std::sig_atomic_t farewell_in_use_ = 0;
};

}  // namespace vornel::platform::host
