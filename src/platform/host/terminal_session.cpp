#include "platform/host/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vornel::platform::host {

namespace {

// The session that a signal handler must give back. A signal handler can
// reach nothing else, so this one pointer is the exception to keeping state
// in objects.
TerminalSession* g_active_session = nullptr;

void restore_on_signal(int signal_number) {
  if (g_active_session) g_active_session->restore();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

TerminalSession::~TerminalSession() {
  restore();
}

bool TerminalSession::open() {
  if (fd_ >= 0) return true;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::tcgetattr(fd, &saved_) != 0) {
    ::close(fd);
    return false;
  }
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  fd_ = fd;
  install_signal_handlers();
  ::tcsetattr(fd_, TCSANOW, &raw);
  return true;
}

void TerminalSession::install_signal_handlers() {
  g_active_session = this;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction action {};
    action.sa_handler = restore_on_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void TerminalSession::flush() {
  std::size_t done = 0;
  while (fd_ >= 0 && done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

int TerminalSession::read_byte(int timeout_ms) {
  if (fd_ < 0) return -1;
  flush();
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

void TerminalSession::restore() {
  if (fd_ < 0) return;
  // Only async-signal-safe calls: this also runs from a signal handler.
  flush();
  std::size_t done = 0;
  while (done < farewell_.size()) {
    const ssize_t n = ::write(fd_, farewell_.data() + done, farewell_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  ::close(fd_);
  fd_ = -1;
  if (g_active_session == this) g_active_session = nullptr;
}

std::pair<int, int> TerminalSession::size() const {
  winsize ws{};
  if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return {24, 80};
}

}  // namespace vornel::platform::host
