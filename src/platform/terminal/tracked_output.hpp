#pragma once

#include <string_view>

#include "platform/terminal/terminal_output.hpp"

namespace vornel::platform::terminal {

// The terminal output as one writer of the screen uses it (the canvas, the
// plain writer): what it sends, and what it must know of that to leave the
// right farewell, namely whether it sent anything since it started over and
// whether anything is still to be flushed.
class TrackedOutput {
 public:
  explicit TrackedOutput(TerminalOutput& output) : output_(output) {}

  void send(std::string_view bytes) {
    if (bytes.empty()) return;
    output_.send(bytes);
    unsent_ = true;
    touched_ = true;
  }

  // The writer starts over on a terminal it has sent nothing to yet.
  void start_over() { touched_ = false; }
  // Something was sent since the start.
  bool touched() const { return touched_; }
  // Something was sent since the last flush.
  bool unsent() const { return unsent_; }

  // Sends what was collected, with the farewell that fits the terminal once
  // it is written.
  void flush(std::string_view farewell) {
    output_.set_farewell(farewell);
    output_.flush();
    unsent_ = false;
  }

 private:
  TerminalOutput& output_;
  bool touched_ = false;
  bool unsent_ = false;
};

}  // namespace vornel::platform::terminal
