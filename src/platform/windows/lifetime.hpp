#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <optional>

#include "platform/keyboard.hpp"

namespace vornel::platform::windows {

// What the console's control handler is told, and the program's answer.
// The handler runs on a thread of its own: it only notes the event and
// wakes the program's wait (an event object), and the program serves it at
// its next wait, never in the middle of its work.
//   - Ctrl-C and Ctrl-Break are the break, as on the PC: the keyboard gives
//     them as its keys (2E03h and 0000h) when the program reads it, and
//     otherwise they end the run.
//   - A close of the console window, a log-off or a shutdown end the run:
//     the ending runs as after a normal end (the channels closed, what was
//     buffered for the page file written), and the handler holds the
//     process until it is done, within the time Windows gives.
// A crash (an exception of the processor, or of C++ that nothing caught)
// gives the console back before the process ends.
class WinLifetime {
 public:
  // `give_back` is called after a crash, before the process ends.
  WinLifetime(void (*give_back)(void*), void* context);
  WinLifetime(const WinLifetime&) = delete;
  WinLifetime& operator=(const WinLifetime&) = delete;
  ~WinLifetime();

  // Signalled when the handler noted something.
  HANDLE wake_event() const { return wake_; }
  bool end_requested() const { return end_.load(); }
  // The key word of a break typed since the last call, if any.
  std::optional<KeyWord> take_break();
  // The run has ended and the console is given back: a handler that waits
  // for it lets the process go.
  void ended() { ::SetEvent(done_); }

 private:
  static BOOL WINAPI on_control(DWORD event);
  static LONG WINAPI on_crash(EXCEPTION_POINTERS* exception);
  [[noreturn]] static void on_terminate();
  static void give_back_at_crash();

  HANDLE wake_;
  HANDLE done_;
  std::atomic<bool> end_{false};
  std::atomic<int> ctrl_c_{0};
  std::atomic<int> ctrl_break_{0};
  void (*give_back_)(void*);
  void* context_;
  LPTOP_LEVEL_EXCEPTION_FILTER previous_filter_ = nullptr;
  std::terminate_handler previous_terminate_ = nullptr;
};

}  // namespace vornel::platform::windows
