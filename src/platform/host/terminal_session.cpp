#include "platform/host/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/host/terminal_sequences.hpp"

namespace vornel::platform::host {

namespace {

// The session that a signal handler must give back. A signal handler can
// reach nothing else, so this one pointer is the exception to keeping state
// in objects.
TerminalSession* g_active_session = nullptr;

void restore_on_signal(int signal_number) {
  if (g_active_session) g_active_session->restore_from_signal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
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

// Reads the digits of a number at `i`; none when there are none.
std::optional<int> number_at(std::string_view bytes, std::size_t& i) {
  const std::size_t start = i;
  int value = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - start < 5) {
    value = value * 10 + (bytes[i++] - '0');
  }
  if (i == start) return std::nullopt;
  return value;
}

// How far `bytes` from `begin` on follow the form of a report: the end of a
// whole report, 0 when they break off the form, or npos while they may still
// become one.
std::size_t report_end(std::string_view bytes, std::size_t begin, TerminalPosition& at) {
  std::size_t i = begin;
  const auto more = [&] { return i < bytes.size(); };
  if (!more() || bytes[i++] != '\x1b') return 0;
  if (!more()) return std::string_view::npos;
  if (bytes[i++] != '[') return 0;
  const std::optional<int> row = number_at(bytes, i);
  if (!more()) return std::string_view::npos;
  if (!row || bytes[i++] != ';') return 0;
  const std::optional<int> column = number_at(bytes, i);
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

TerminalSession::TerminalSession(int fd, std::pair<int, int> size)
    : fd_(fd), owns_fd_(false), fallback_size_(size) {}

TerminalSession::~TerminalSession() {
  restore();
}

bool TerminalSession::serves_console() const {
  return !owns_fd_ || ::isatty(0) == 1 || ::isatty(1) == 1;
}

bool TerminalSession::open() {
  if (fd_ >= 0) return true;
  if (given_back_) return false;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::tcgetattr(fd, &saved_) != 0) {
    ::close(fd);
    return false;
  }
  // No echo, no signals, no flow control, Enter stays CR, and output bytes
  // go out exactly as sent (a line feed does not return the carriage).
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  fd_ = fd;
  install_signal_handlers();
  ::tcsetattr(fd_, TCSANOW, &raw);
  return true;
}

// Every signal whose default ends the process gives the terminal back first,
// then ends it as the signal does. One that was ignored at start stays
// ignored (nohup).
void TerminalSession::install_signal_handlers() {
  g_active_session = this;
  constexpr int kEnding[] = {
      SIGTERM,   SIGHUP, SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT,
      SIGTRAP,   SIGSYS, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  for (int sig : kEnding) {
    struct sigaction found {};
    if (::sigaction(sig, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = restore_on_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void TerminalSession::write_all(std::string_view bytes) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes_sent_ += done;
}

void TerminalSession::flush() {
  if (pending_.empty()) return;
  write_all(pending_);
  pending_.clear();
}

int TerminalSession::read_from_terminal(int timeout_ms) {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return -1;
    unsigned char byte = 0;
    const ssize_t n = ready < 0 ? -1 : ::read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n == 1) return byte;
    hung_up_ = true;
    return -1;
  }
}

int TerminalSession::read_byte(int timeout_ms) {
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
bool TerminalSession::drop_late_report() {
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

std::optional<TerminalPosition> TerminalSession::cursor_position(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  send(kCursorPositionRequest);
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
      read_ahead_.insert(read_ahead_.end(), bytes.begin(), bytes.end());
      return found->at;
    }
  }
  read_ahead_.insert(read_ahead_.end(), bytes.begin(), bytes.end());
  report_outstanding_ = !hung_up_;
  return std::nullopt;
}

std::pair<int, int> TerminalSession::size() const {
  winsize ws{};
  if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return fallback_size_;
}

void TerminalSession::set_farewell(std::string_view text) {
  const int next = 1 - farewell_in_use_;
  Farewell& f = farewells_[next];
  f.size = std::min(text.size(), kFarewellSize);
  std::memcpy(f.text, text.data(), f.size);
  farewell_in_use_ = next;
}

void TerminalSession::restore() {
  if (fd_ < 0) return;
  if (last_output_) std::exchange(last_output_, nullptr)();
  flush();
  restore_from_signal();
}

void TerminalSession::restore_from_signal() {
  // Only async-signal-safe calls: this runs from a signal handler too.
  if (fd_ < 0) return;
  const Farewell& f = farewells_[farewell_in_use_];
  write_all(std::string_view(f.text, f.size));
  given_back_ = true;
  if (owns_fd_) {
    ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    ::close(fd_);
  }
  fd_ = -1;
  if (g_active_session == this) g_active_session = nullptr;
}

}  // namespace vornel::platform::host
