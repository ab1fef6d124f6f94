/*
 * Keeps in memory what a TerminalVideo sends, so that a test can compare the exact bytes. They
 * pass through two buffers: send collects them, flush moves them on, and received hands over and
 * empties what was flushed. Bytes not yet flushed stay out of what the test sees.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/console_terminal.hpp"
#include "platform/terminal/terminal_sequences.hpp"
#include "platform/terminal/terminal_video.hpp"

namespace vornel::testing {

using platform::terminal::TerminalKind;
using platform::terminal::TerminalVideo;

// A terminal of the given size that keeps what it is sent, and answers the
// cursor-position report with `report` ("row;column"), or not at all.
class RecordingTerminal final : public platform::terminal::ConsoleTerminal {
 public:
  RecordingTerminal(int rows, int columns, std::optional<std::string> report)
      : size_(rows, columns), report_(std::move(report)) {}

  bool serves_console() const override { return true; }
  bool open() override { return true; }
  bool is_open() const override { return true; }
  std::pair<int, int> size() const override { return size_; }
  // The request is written out even when there is no report, along with whatever was pending
  // before it, so a test finds it in received. A report of "5;10" gives 5 and 10; std::stoi throws
  // on a part without a leading number.
  std::optional<platform::terminal::TerminalPosition> cursor_position(int) override {
    send(platform::terminal::kCursorPositionRequest);
    flush();
    if (!report_) return std::nullopt;
    const std::size_t semicolon = report_->find(';');
    return platform::terminal::TerminalPosition{std::stoi(report_->substr(0, semicolon)),
                                                std::stoi(report_->substr(semicolon + 1))};
  }
  const platform::terminal::TerminalState& found() const override { return found_; }
  // The callback is dropped and never runs.
  void on_give_back(std::function<void()>) override {}
  void send(std::string_view bytes) override { pending_ += bytes; }
  void set_farewell(std::string_view) override {}
  // The exchange empties pending_, so a second flush adds nothing.
  void flush() override { written_ += std::exchange(pending_, {}); }

  // What the terminal got since the last call.
  std::string received() { return std::exchange(written_, {}); }

 private:
  std::pair<int, int> size_;
  std::optional<std::string> report_;
  platform::terminal::TerminalState found_;
  std::string pending_;
  std::string written_;
};

// The monitor on such a terminal.
class Monitor {
 public:
  Monitor(int rows, int columns, std::optional<std::string> report, TerminalKind kind = {})
      : terminal_(rows, columns, std::move(report)), video_(terminal_, kind) {}
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  TerminalVideo& video() { return video_; }
  std::string received() { return terminal_.received(); }

 private:
  // Must stay declared before video_, which is constructed from it: members are built in this
  // order and destroyed in reverse.
  RecordingTerminal terminal_;
  TerminalVideo video_;
};

}  // namespace vornel::testing
