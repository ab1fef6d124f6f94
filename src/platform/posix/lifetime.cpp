#include "platform/posix/lifetime.hpp"

#include "platform/posix/pipes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace vornel::platform::posix {

namespace {

// The signals that a signal handler serves. A signal handler can reach
// nothing else, so this one pointer is the exception to keeping state in
// objects.
Signals* g_active_signals = nullptr;

// What the handlers note is read and written as whole values.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Signals that are requests from outside, noted by the handler and served
// at the program's next wait: the end of the run, caught for the whole run;
// a stop, the going on after one and a resized window, caught once the
// terminal is taken (before that a stop has nothing to give back).
constexpr int kEndRequests[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kTerminalRequests[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Every other signal whose default ends the process, a failure among them:
// once the terminal is taken, it is given back at once, and the process ends
// as the signal does. Before that there is nothing to give back, and the
// signal's default ends the process in the same way.
constexpr int kEndsAtOnce[] = {
    SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGTRAP,
    SIGSYS,    SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGALRM,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// A signal that was ignored at start stays ignored (nohup). The handler is
// set and the action found is read in one call; an ignored one is put back.
void catch_each(std::span<const int> signals, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (int sig : signals) {
    struct sigaction found {};
    if (::sigaction(sig, &action, &found) == 0 && found.sa_handler == SIG_IGN) {
      ::sigaction(sig, &found, nullptr);
    }
  }
}

}  // namespace

Signals::~Signals() {
  release();
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

// The handlers of the end stay for the whole run; the
// self-pipe is made here, before any file of the program is open. A request
// to end cuts short a call that waits (a read or a write of a FIFO or of a
// slow device), which then serves it; the waits for input are woken by the
// self-pipe. The terminal's requests let interrupted calls go on.
void Signals::catch_all(GiveBack give_back) {
  give_back_ = give_back;
  g_active_signals = this;
  if (wake_[0] < 0 && open_pipe(wake_, true) != 0) wake_[0] = wake_[1] = -1;
  catch_each(kEndRequests, on_request, 0);
}

void Signals::catch_terminal_requests() {
  if (g_active_signals != this) return;
  catch_each(kEndsAtOnce, end_at_once, 0);
  catch_each(kTerminalRequests, on_request, SA_RESTART);
}

void Signals::release() {
  if (g_active_signals == this) g_active_signals = nullptr;
}

void Signals::end_at_once(int signal_number) {
  if (g_active_signals && g_active_signals->give_back_.call) {
    g_active_signals->give_back_.call(g_active_signals->give_back_.context);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void Signals::on_request(int signal_number) {
  // Only async-signal-safe calls, and errno as it was.
  const int saved_errno = errno;
  if (!g_active_signals || !g_active_signals->note_request(signal_number)) {
    end_at_once(signal_number);
  }
  errno = saved_errno;
}

// False when the process is to end at once: a second request to terminate
// (SIGTERM or SIGINT) means that the first one was not served in time. A
// hang-up is often told twice (by the kernel and by the shell) and counts
// once.
bool Signals::note_request(int signal_number) {
  switch (signal_number) {
    case SIGTSTP:
      stop_requested_ = true;
      break;
    case SIGCONT:
      continued_ = true;
      break;
    case SIGWINCH:
      resized_ = true;
      break;
    default: {
      int none = 0;
      if (!end_signal_.compare_exchange_strong(none, signal_number) && signal_number != SIGHUP) {
        return false;
      }
    }
  }
  wake();
  return true;
}

void Signals::ask_end(int signal_number) {
  int none = 0;
  end_signal_.compare_exchange_strong(none, signal_number);
}

void Signals::wake() {
  if (wake_[1] < 0) return;
  const char byte = 0;
  (void)!::write(wake_[1], &byte, 1);
}

void Signals::drain_wakes() {
  char bytes[64];
  while (wake_[0] >= 0 && ::read(wake_[0], bytes, sizeof bytes) > 0) {
  }
}

bool Signals::wait_for_input(int fd) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  const int ready = ::poll(p, 2, -1);
  // A wait that cannot be made is left to the read.
  if (ready < 0) return errno != EINTR;
  if (p[1].revents != 0) {
    drain_wakes();
    return false;
  }
  return true;
}

// The stop runs with the default action; the handler is put back after.
void Signals::stop_here() {
  struct sigaction ours {};
  ::sigaction(SIGTSTP, nullptr, &ours);
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);
  // The process goes on here.
  ::sigaction(SIGTSTP, &ours, nullptr);
  continued_ = false;
}

void Signals::end_as_asked() {
  const int sig = end_signal_;
  if (sig == 0) return;
  struct sigaction found {};
  if (::sigaction(sig, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Signals::set_farewell(std::string_view text) {
  const int next = 1 - farewell_in_use_;
  Farewell& f = farewells_[next];
  f.size = std::min(text.size(), kFarewellSize);
  std::memcpy(f.text, text.data(), f.size);
  farewell_in_use_ = next;
}

}  // namespace vornel::platform::posix
