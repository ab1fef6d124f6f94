#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/terminal/terminal_modes.hpp"
#include "platform/terminal/terminal_output.hpp"

namespace vornel::platform::terminal {

// A position on the terminal, counted from 1 as the terminal reports it.
struct TerminalPosition {
  int row = 1;
  int column = 1;
};

// The host's console as the screen sees it: a terminal that is opened at
// the first use, tells its size and where its cursor stands, and takes the
// screen's bytes. A POSIX terminal and a Windows console in
// virtual-terminal mode are both such a terminal.
class ConsoleTerminal : public TerminalOutput {
 public:
  // Whether the program shows its screen on the console: standard input or
  // output is the console.
  virtual bool serves_console() const = 0;
  // Opens the console for the program's screen; false when there is none.
  virtual bool open() = 0;
  virtual bool is_open() const = 0;
  // Rows and columns of the console's window.
  virtual std::pair<int, int> size() const = 0;
  // Where the console's cursor stands, asked and waited for at most
  // timeout_ms; none when the console does not tell.
  virtual std::optional<TerminalPosition> cursor_position(int timeout_ms) = 0;
  // What the console answered of its own state, as far as it has answered.
  virtual const TerminalState& found() const = 0;
  // Called once when the console is given back in an orderly way, before
  // the farewell, to send what is still to be shown.
  virtual void on_give_back(std::function<void()> last_output) = 0;

 protected:
  ConsoleTerminal() = default;
  ConsoleTerminal(const ConsoleTerminal&) = default;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = default;
  ~ConsoleTerminal() = default;
};

}  // namespace vornel::platform::terminal
