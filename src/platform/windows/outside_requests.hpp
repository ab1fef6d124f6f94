#pragma once

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/terminal/terminal_video.hpp"
#include "platform/windows/console.hpp"
#include "platform/windows/lifetime.hpp"

namespace vornel::platform::windows {

// The program's waits on Windows, and what the world outside asks of the
// program, served there (and nowhere else, so the program is never caught
// in the middle of its work):
//   - the end of the run (a close of the console, a log-off, a shutdown;
//     a break while the keyboard is not read): EndRequested is thrown;
//   - a resized window, noticed by the size of the console's window at
//     each wait (the console does not report it): the screen is drawn again
//     at the new size.
class WinRequests {
 public:
  WinRequests(WinLifetime& lifetime, WinConsole& console, terminal::TerminalVideo& video)
      : lifetime_(lifetime), console_(console), video_(video) {}

  // What was asked since the last call. `breaks_are_keys`: the keyboard is
  // being read, and takes the breaks as its keys.
  void serve(bool breaks_are_keys);
  // What the program wrote is shown, what was asked is served, then the
  // program waits at most `ms` for `handle` to be signalled (none: for the
  // lifetime's events alone).
  void wait(HANDLE handle, DWORD ms, bool breaks_are_keys);

 private:
  WinLifetime& lifetime_;
  WinConsole& console_;
  terminal::TerminalVideo& video_;
  std::optional<std::pair<int, int>> size_;
};

}  // namespace vornel::platform::windows
