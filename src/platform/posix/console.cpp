#include "platform/posix/console.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>

#include "platform/terminal/answer_text.hpp"
#include "platform/terminal/terminal_sequences.hpp"

namespace vornel::platform::posix {

namespace {

// Sets the terminal's mode. A request to end may cut the call short while the
// output drains; the mode is set all the same.
void set_mode(int fd, int when, const termios& mode) {
  while (::tcsetattr(fd, when, &mode) != 0 && errno == EINTR) {
  }
}

// The terminal that the program shows its screen on: that of standard
// output, else that of standard input, opened by its name for reading and
// writing (the handle's own descriptor where the name does not open); else
// the controlling terminal. A process without a controlling terminal
// (started by setsid) still finds its console so.
int open_console() {
  for (int fd : {1, 0}) {
    if (::isatty(fd) != 1) continue;
    char name[PATH_MAX];
    if (::ttyname_r(fd, name, sizeof name) == 0) {
      const int opened = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (opened >= 0) return opened;
    }
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  }
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// How long the rest of a late cursor-position report may take after its Esc.
constexpr int kReportByteWaitMs = 50;

// A cursor-position report, Esc [ row ; column R, found in `bytes`: its
// position and where it starts and ends.
struct FoundReport {
  TerminalPosition at;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// How far `bytes` from `begin` on follow the form of a report: the end of a
// whole report, 0 when they break off the form, or npos while they may still
// become one.
std::size_t report_end(std::string_view bytes, std::size_t begin, TerminalPosition& at) {
  std::size_t i = begin;
  const auto more = [&] { return i < bytes.size(); };
  if (!more() || bytes[i++] != '\x1b') return 0;
  if (!more()) return std::string_view::npos;
  if (bytes[i++] != '[') return 0;
  const std::optional<int> row = terminal::number_at(bytes, i);
  if (!more()) return std::string_view::npos;
  if (!row || bytes[i++] != ';') return 0;
  const std::optional<int> column = terminal::number_at(bytes, i);
  if (!more()) return std::string_view::npos;
  if (!column || bytes[i++] != 'R') return 0;
  at = {*row, *column};
  return i;
}

std::optional<FoundReport> find_report(std::string_view bytes) {
  for (std::size_t begin = bytes.find('\x1b'); begin != std::string_view::npos;
       begin = bytes.find('\x1b', begin + 1)) {
    FoundReport found;
    found.begin = begin;
    found.end = report_end(bytes, begin, found.at);
    if (found.end != 0 && found.end != std::string_view::npos) return found;
  }
  return std::nullopt;
}

}  // namespace

Tty::Tty(int fd, std::pair<int, int> size) : fd_(fd), owns_fd_(false), fallback_size_(size) {}

Tty::~Tty() {
  restore();
  signals_.release();
}

bool Tty::serves_console() const {
  return !owns_fd_ || ::isatty(0) == 1 || ::isatty(1) == 1;
}

void Tty::catch_signals() {
  signals_.catch_all({&Tty::give_back_from_signal, this});
}

void Tty::give_back_from_signal(void* tty) {
  static_cast<Tty*>(tty)->restore_from_signal();
}

bool Tty::open() {
  if (fd_ >= 0) return true;
  if (given_back_) return false;
  const int fd = open_console();
  if (fd < 0) return false;
  if (::tcgetattr(fd, &saved_) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  keeps_signal_keys_ = ::isatty(0) != 1;
  signals_.catch_terminal_requests();
  // The questions go before the modes are set, so the answers tell the
  // modes as they were found; they come in among the keys, where
  // cursor_position takes them out.
  enter_raw_mode(terminal::state_questions(modes_));
  return true;
}

// No echo, no signals (but where the terminal keeps its signal keys), no
// flow control, Enter stays CR, and output bytes go out exactly as sent (a
// line feed does not return the carriage).
//
// Then the program's own terminal modes are set, `before_modes` sent first.
//
// In the background, setting the mode stops the process (SIGTTOU) until it
// is in the foreground again; the going on from that stop comes before the
// program shows anything on the terminal, so it asks for nothing.
void Tty::enter_raw_mode(std::string_view before_modes) {
  count_cooked_bytes();
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | (keeps_signal_keys_ ? 0 : ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  set_mode(fd_, TCSANOW, raw);
  signals_.forget_continued();
  write_all(std::string(before_modes) + terminal::modes_on(modes_));
  update_farewell();
}

void Tty::set_farewell(std::string_view text) {
  screen_farewell_ = text;
  update_farewell();
}

// The farewell that a signal handler finds: the screen's, then the modes
// given back as they were found.
void Tty::update_farewell() {
  signals_.set_farewell(screen_farewell_ + terminal::modes_off(modes_, found_));
}

namespace {

// The bytes of the whole lines waiting on a terminal in canonical mode,
// which Linux counts; none where the host does not tell them.
std::size_t canonical_bytes_waiting([[maybe_unused]] int fd) {
#ifdef __linux__
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) {
    return static_cast<std::size_t>(waiting);
  }
#endif
  return 0;
}

}  // namespace

// Bytes typed before raw mode (while the shell still started the program, or
// after a stop) were taken in the mode found, where Enter may have become a
// line feed (ICRNL). In canonical mode the terminal counts only the whole
// lines waiting, which are exactly the bytes that can hold such a line feed.
// A mode found raw is the program's own: the count made before still holds.
void Tty::count_cooked_bytes() {
  termios found{};
  if (::tcgetattr(fd_, &found) != 0 || (found.c_lflag & ICANON) == 0) return;
  const bool enter_to_line_feed = (found.c_iflag & ICRNL) != 0;
  cooked_left_ = enter_to_line_feed ? canonical_bytes_waiting(fd_) : 0;
}

// A line feed among the bytes taken in cooked mode stands for the Enter typed.
int Tty::after_cooked(unsigned char byte) {
  if (cooked_left_ == 0) return byte;
  --cooked_left_;
  return byte == '\n' ? '\r' : byte;
}

void Tty::take_again() {
  if (fd_ >= 0 && owns_fd_) enter_raw_mode();
}

void Tty::stop_process() {
  const bool holds = fd_ >= 0 && owns_fd_;
  if (holds) {
    flush();
    write_all(signals_.farewell());
    set_mode(fd_, TCSADRAIN, saved_);
  }
  signals_.stop_here();
  // The caller draws the screen again.
  if (holds) enter_raw_mode();
}

void Tty::write_all(std::string_view bytes) {
  if (output_first_) output_first_->write_out();
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes_sent_ += done;
}

void Tty::flush() {
  if (pending_.empty()) return;
  write_all(pending_);
  pending_.clear();
}

// Only a wait for ever is cut short by a request.
int Tty::read_from_terminal(int timeout_ms) {
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {timeout_ms < 0 ? signals_.wake_fd() : -1, POLLIN, 0}};
    const int ready = ::poll(p, 2, timeout_ms);
    if (ready < 0 && errno == EINTR) {
      if (timeout_ms < 0) return -1;
      continue;
    }
    if (ready == 0) return -1;
    if (ready > 0 && p[1].revents != 0) {
      signals_.drain_wakes();
      return -1;
    }
    unsigned char byte = 0;
    const ssize_t n = ready < 0 ? -1 : ::read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n == 1) return after_cooked(byte);
    hung_up_ = true;
    signals_.ask_end(SIGHUP);
    return -1;
  }
}

int Tty::read_byte(int timeout_ms) {
  if (fd_ < 0) return -1;
  if (!read_ahead_.empty()) {
    const std::uint8_t b = read_ahead_.front();
    read_ahead_.pop_front();
    return b;
  }
  for (;;) {
    const int b = read_from_terminal(timeout_ms);
    if (b != 0x1B || !report_outstanding_ || !drop_late_report()) return b;
  }
}

// After an Esc, while a report is still owed: reads on as long as the bytes
// follow the form of a report. A whole report is dropped; other bytes are
// kept to be read as keys.
bool Tty::drop_late_report() {
  std::string bytes = "\x1b";
  TerminalPosition at;
  std::size_t end = std::string_view::npos;
  while (end == std::string_view::npos) {
    const int b = read_from_terminal(kReportByteWaitMs);
    if (b < 0) break;
    bytes += static_cast<char>(b);
    end = report_end(bytes, 0, at);
  }
  if (end != 0 && end != std::string_view::npos) {
    report_outstanding_ = false;
    return true;
  }
  read_ahead_.insert(read_ahead_.end(), bytes.begin() + 1, bytes.end());
  return false;
}

std::optional<TerminalPosition> Tty::cursor_position(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  send(terminal::kCursorPositionRequest);
  flush();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string bytes;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int b = left > 0 ? read_from_terminal(static_cast<int>(left)) : -1;
    if (b < 0) break;
    bytes += static_cast<char>(b);
    if (const auto found = find_report(bytes)) {
      bytes.erase(found->begin, found->end - found->begin);
      keep_read_ahead(bytes);
      return found->at;
    }
  }
  keep_read_ahead(bytes);
  report_outstanding_ = !hung_up_;
  return std::nullopt;
}

// Bytes read while waiting for a report, but for the answers about the
// terminal's state among them, are kept to be read as keys.
void Tty::keep_read_ahead(std::string& bytes) {
  const auto before = found_.meta_sends_escape;
  terminal::take_state_answers(bytes, found_);
  if (found_.meta_sends_escape != before) update_farewell();
  read_ahead_.insert(read_ahead_.end(), bytes.begin(), bytes.end());
}

std::pair<int, int> Tty::size() const {
  winsize ws{};
  if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return fallback_size_;
}

void Tty::restore() {
  if (fd_ >= 0) {
    if (last_output_) std::exchange(last_output_, nullptr)();
    flush();
  }
  restore_from_signal();
}

void Tty::restore_from_signal() {
  // Only async-signal-safe calls: this runs from a signal handler too.
  if (output_first_) output_first_->write_out();
  if (input_first_) input_first_->give_back();
  if (fd_ < 0) return;
  write_all(signals_.farewell());
  given_back_ = true;
  if (owns_fd_) {
    set_mode(fd_, TCSAFLUSH, saved_);
    ::close(fd_);
  }
  fd_ = -1;
  signals_.release();
}

}  // namespace vornel::platform::posix
