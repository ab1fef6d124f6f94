#include "platform/posix/standard_handles.hpp"

#include <poll.h>

#include <cerrno>

namespace vornel::platform::posix {

namespace {

// Whether a read of `fd` would wait: nothing is ready on a pipe, a terminal
// or a socket. A file never waits.
bool would_wait(const SystemCalls& calls, int fd) {
  pollfd p{fd, POLLIN, 0};
  return calls.poll(&p, 1, 0) == 0;
}

}  // namespace

void StandardHandles::wait(const std::function<bool()>& got_input) {
  if (terminal_.is_open()) video_.present();
  do {
    requests_.serve();
  } while (!got_input());
}

void StandardHandles::wait_for_standard_input() {
  wait([this] { return terminal_.signals().wait_for_input(0); });
}

// What was written to standard output goes out before standard input waits
// (a file read ahead never does, nor a pipe whose bytes were looked at
// already). What was asked from outside is served before each read, and
// after one that a request cut short.
std::optional<std::size_t> StandardHandles::read_input(std::span<std::uint8_t> into) {
  // Bytes read ahead are handed out at once: such a read never waits.
  if (input_.holds_bytes()) {
    requests_.serve();
    return input_.hand_out(into);
  }
  input_.settle();
  if (!output_.empty() && !input_.never_waits() && would_wait(calls_, 0)) output_.write_out();
  const bool waits = !input_.never_waits();
  for (;;) {
    waits ? wait_for_standard_input() : requests_.serve();
    const ssize_t n =
        input_.applies() ? input_.read(into) : calls_.read(0, into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

// Another file may be the file of a standard handle: it sees the bytes
// written so far, and input read ahead is read again after it.
void StandardHandles::before_other_files() {
  output_.write_out();
  input_.forget();
}

}  // namespace vornel::platform::posix
