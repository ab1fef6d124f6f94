#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace vornel::platform::posix {

// What a signal handler calls to give the terminal back before the process
// ends: a plain function and its object, so that the handler reaches it
// without anything that is not async-signal-safe.
struct GiveBack {
  void (*call)(void* context) = nullptr;
  void* context = nullptr;
};

// The signals of the process. A handler only notes the request and wakes
// the program's wait through a self-pipe; the program serves it at its next
// wait (see OutsideRequests), never in the middle of its work. A signal
// whose default ends the process, and that is not such a request, gives the
// terminal back and ends the process at once.
//
// The signals also keep the text that gives the terminal back its ordinary
// look (the farewell), in fixed storage that a handler can read.
class Signals {
 public:
  Signals() = default;
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
  ~Signals();

  // Catches the requests to end (SIGTERM, SIGHUP, SIGINT) for the whole run,
  // each noted, to be served at the next wait; `give_back` is called before
  // the process ends by a signal. A signal ignored at start stays ignored.
  void catch_all(GiveBack give_back);
  // Once the terminal is taken, and only where catch_all was called: every
  // other signal whose default ends the process gives the terminal back and
  // ends it at once, and a stop (SIGTSTP), the going on after one (SIGCONT)
  // and a resized window (SIGWINCH) are noted as well.
  void catch_terminal_requests();
  // The handlers no longer reach this object nor give anything back.
  void release();

  // The signal that asked for the end of the run, SIGTERM, SIGHUP or
  // SIGINT; 0 while none did.
  int end_signal() const { return end_signal_; }
  // Whether any request waits to be served, read without taking it.
  bool any_request() const {
    return end_signal_.load(std::memory_order_relaxed) != 0 ||
           stop_requested_.load(std::memory_order_relaxed) ||
           continued_.load(std::memory_order_relaxed) || resized_.load(std::memory_order_relaxed);
  }
  // Each is true once after its signal came: SIGTSTP, SIGCONT, SIGWINCH.
  bool take_stop_request() { return stop_requested_.exchange(false); }
  bool take_continued() { return continued_.exchange(false); }
  bool take_resized() { return resized_.exchange(false); }
  // A going on that needs no serving (the terminal was just taken again).
  void forget_continued() { continued_ = false; }
  // Asks for the end as `signal_number` does, unless an end was asked first.
  void ask_end(int signal_number);

  // The read end of the self-pipe, which a handler makes readable (-1
  // without one); drain_wakes empties it once the wait has seen it.
  int wake_fd() const { return wake_[0]; }
  void drain_wakes();
  // Waits until descriptor `fd` has something to read (or has failed):
  // true; false when a signal noted a request first.
  bool wait_for_input(int fd);

  // Stops the process as SIGTSTP does; returns when it goes on.
  void stop_here();
  // Ends the process as the signal that asked for the end does; returns
  // when none asked, or when that signal is ignored (a hang-up under nohup).
  void end_as_asked();

  // The text that gives the terminal back its ordinary look, and the one
  // set last. The one in use stays whole while the next is written.
  void set_farewell(std::string_view text);
  std::string_view farewell() const {
    const Farewell& f = farewells_[farewell_in_use_];
    return {f.text, f.size};
  }

 private:
  static constexpr std::size_t kFarewellSize = 192;
  struct Farewell {
    char text[kFarewellSize] = {};
    std::size_t size = 0;
  };

  static void on_request(int signal_number);
  static void end_at_once(int signal_number);
  bool note_request(int signal_number);
  void wake();

  GiveBack give_back_;
  // A self-pipe: a signal handler writes a byte, the waits poll the read end.
  int wake_[2] = {-1, -1};
  std::atomic<int> end_signal_{0};
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> continued_{false};
  std::atomic<bool> resized_{false};
  // Two farewells: the one in use stays whole while the other is rewritten,
  // so a signal handler always finds a complete text.
  Farewell farewells_[2];
  volatile std::sig_atomic_t farewell_in_use_ = 0;
};

}  // namespace vornel::platform::posix
