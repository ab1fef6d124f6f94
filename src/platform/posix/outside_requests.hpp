#pragma once

#include "platform/posix/console.hpp"
#include "platform/terminal/terminal_video.hpp"

namespace vornel::platform::posix {

// What the world outside asks of the running program, as the signal
// handlers noted it in the tty's Signals, served at the
// program's waits for input (and nowhere else, so the program is never caught in the middle
// of its work):
//   - the end of the run (SIGTERM, SIGHUP, SIGINT, the terminal hung up):
//     EndRequested is thrown;
//   - a stop (SIGTSTP): what the program wrote is shown, the terminal given
//     back and the process stopped; when it goes on, its rows so far are
//     drawn again below whatever the shell wrote meanwhile;
//   - the going on after a stop made by others (SIGCONT): the same, without
//     the stop;
//   - a resized window (SIGWINCH): the screen drawn again at the new size.
class OutsideRequests {
 public:
  OutsideRequests(Tty& terminal, terminal::TerminalVideo& video)
      : terminal_(terminal), video_(video) {}

  // Serves what was asked since the last call.
  void serve();

 private:
  Tty& terminal_;
  terminal::TerminalVideo& video_;
};

}  // namespace vornel::platform::posix
