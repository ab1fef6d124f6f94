#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/posix/tty.hpp"
#include "platform/terminal/terminal_video.hpp"

namespace vornel::platform::posix {

using terminal::TerminalKind;
using terminal::TerminalVideo;

// A monitor over one end of a socket pair; the test is the terminal at the
// other end, and answers the cursor-position report before it is asked.
class Monitor {
 public:
  Monitor(int rows, int columns, std::optional<std::string> report, TerminalKind kind = {}) {
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    ::fcntl(fds_[1], F_SETFL, O_NONBLOCK);
    if (report) {
      const std::string answer = "\x1b[" + *report + "R";
      (void)!::write(fds_[1], answer.data(), answer.size());
    }
    session_.emplace(fds_[0], std::pair{rows, columns});
    video_.emplace(*session_, kind);
  }
  ~Monitor() {
    video_.reset();
    session_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  TerminalVideo& video() { return *video_; }
  // What the terminal got since the last call.
  std::string received() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds_[1], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }

 private:
  int fds_[2] = {-1, -1};
  std::optional<Tty> session_;
  std::optional<TerminalVideo> video_;
};

}  // namespace vornel::platform::posix
