#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/input_read_ahead.hpp"
#include "platform/posix/lifetime.hpp"
#include "platform/posix/output_buffer.hpp"
#include "platform/terminal/console_terminal.hpp"
#include "platform/terminal/terminal_modes.hpp"

namespace vornel::platform::posix {

using terminal::TerminalPosition;

// The console terminal, opened at its first use: raw mode while the program
// runs, and the terminal given back as it was at every way out (normal end,
// error, a signal that ends the process, a crash) and while the process is
// stopped. Once given back at the end it is not taken again.
//
// The console is the terminal of standard output or, failing that, of
// standard input; when neither is one, the controlling terminal.
//
// The tty holds the signals of the process (see Signals), which give
// its terminal back when one ends the process.
class Tty final : public terminal::ConsoleTerminal {
 public:
  Tty() = default;
  // A tty that holds the console in these modes, and asks the questions
  // they name when it opens it.
  explicit Tty(const terminal::TerminalModes& modes) : modes_(modes) {}
  // A tty over a descriptor that the caller owns and keeps open (a
  // pseudo-terminal, a pipe, /dev/null): its mode is left alone, no signal
  // is caught, and `size` stands for a window size it cannot report.
  Tty(int fd, std::pair<int, int> size);
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  ~Tty();

  // Whether standard input or output is a terminal: the console, which the
  // program will show its screen on.
  bool serves_console() const override;

  // Catches the signals of the process for the whole run (see
  // Signals::catch_all); once the terminal is taken, its requests too.
  void catch_signals();
  Signals& signals() { return signals_; }

  // What the terminal answered of its own state, as far as it has answered.
  const terminal::TerminalState& found() const override { return found_; }

  // Opens the console and puts it in raw mode; false when there is no
  // terminal. While standard input is not the terminal, the keyboard is not
  // read and the terminal keeps its signal keys (Ctrl-C is SIGINT).
  bool open() override;
  bool is_open() const override { return fd_ >= 0; }

  // Output collected for redirected standard output, written out before
  // anything reaches the terminal and at every way out (from the signal
  // handlers too), so that its bytes keep their order with the terminal's;
  // and redirected standard input, whose bytes read ahead are given back to
  // the file at every way out.
  void settle_first(OutputBuffer& output, InputReadAhead& input) {
    output_first_ = &output;
    input_first_ = &input;
  }

  // Output is collected and sent in one write at flush.
  void send(std::string_view bytes) override { pending_ += bytes; }
  void flush() override;
  // Bytes written to the terminal so far.
  std::size_t bytes_sent() const { return bytes_sent_; }

  // Reads one byte, waiting at most timeout_ms (negative: for ever); -1 when
  // none came. A wait for ever also ends, with -1, when a signal has noted a
  // request, and when the terminal hangs up (which asks for the end as
  // SIGHUP does).
  int read_byte(int timeout_ms);

  // Stops the process as SIGTSTP does, the terminal given back meanwhile
  // (the output collected, the farewell and the saved mode). When it goes
  // on, the terminal is taken again in raw mode; what it shows is no longer
  // known.
  void stop_process();
  // The terminal in raw mode again, as when it was opened (after the process
  // was stopped by others, while the shell may have set its own mode).
  void take_again();

  // Asks the terminal where its cursor is and waits at most timeout_ms for
  // the answer. Bytes that come meanwhile (keys typed ahead) are kept for
  // read_byte; an answer that comes too late is dropped there.
  std::optional<TerminalPosition> cursor_position(int timeout_ms) override;

  // Rows and columns of the terminal window.
  std::pair<int, int> size() const override;

  // The text that gives the terminal back its ordinary look (colours,
  // cursor, the row to go on at), sent after everything else. It stands for
  // the terminal as it will be when the output now collected is written.
  // The modes are given back after it.
  void set_farewell(std::string_view text) override;

  // Called once when the terminal is given back in an orderly way, before
  // the farewell, to send what is still to be shown.
  void on_give_back(std::function<void()> last_output) override {
    last_output_ = std::move(last_output);
  }

  // Restores the terminal: the last output, the farewell, then the saved mode.
  // The redirected standard handles are settled before, with or without a
  // terminal.
  void restore();
  // The same from a signal handler: only the redirected standard handles
  // settled, the farewell and the saved mode.
  void restore_from_signal();

 private:
  static void give_back_from_signal(void* tty);
  void enter_raw_mode(std::string_view before_modes = {});
  void update_farewell();
  void count_cooked_bytes();
  int after_cooked(unsigned char byte);
  int read_from_terminal(int timeout_ms);
  bool drop_late_report();
  void keep_read_ahead(std::string& bytes);
  void write_all(std::string_view bytes);

  int fd_ = -1;
  bool owns_fd_ = true;
  bool given_back_ = false;
  bool hung_up_ = false;
  bool report_outstanding_ = false;
  bool keeps_signal_keys_ = false;
  std::pair<int, int> fallback_size_{24, 80};
  termios saved_{};
  std::string pending_;
  terminal::TerminalModes modes_;
  terminal::TerminalState found_;
  std::string screen_farewell_;
  std::deque<std::uint8_t> read_ahead_;
  // Bytes still to be read that the terminal took in cooked mode.
  std::size_t cooked_left_ = 0;
  std::size_t bytes_sent_ = 0;
  std::function<void()> last_output_;
  OutputBuffer* output_first_ = nullptr;
  InputReadAhead* input_first_ = nullptr;
  Signals signals_;
};

}  // namespace vornel::platform::posix
