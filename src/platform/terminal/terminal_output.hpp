#pragma once

#include <string_view>

namespace vornel::platform::terminal {

// Where the canvas and the plain writer send the terminal's bytes: the
// host's terminal, or whatever stands for it. Bytes are collected and go out
// together at flush, so that a change of the screen reaches the terminal in
// one piece.
class TerminalOutput {
 public:
  // Collects bytes, to be written at the next flush.
  virtual void send(std::string_view bytes) = 0;
  // The text that gives the terminal back its ordinary look (colours,
  // cursor, the row to go on at) when the program leaves it, sent after
  // everything else. It stands for the terminal as it will be once the
  // bytes collected so far are written, and replaces the one set before.
  virtual void set_farewell(std::string_view text) = 0;
  // Writes what was collected.
  virtual void flush() = 0;

 protected:
  TerminalOutput() = default;
  TerminalOutput(const TerminalOutput&) = default;
  TerminalOutput& operator=(const TerminalOutput&) = default;
  ~TerminalOutput() = default;
};

}  // namespace vornel::platform::terminal
