#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/console_terminal.hpp"
#include "platform/windows/console_cells.hpp"
#include "platform/windows/console_player.hpp"

namespace vornel::platform::windows {

// The Windows console, opened at its first use. The screen's terminal bytes
// are played on its screen buffer through the console's cell services (see
// ConsolePlayer), whatever its modes: every console shows them alike, one
// that does not take escape sequences (or, as wine's, takes them without
// knowing where they leave its cursor) too. Its mode and cursor as found at
// the open are given back at every way out (the end, an error, a crash, a
// close of the console window).
//
// The console is the one of standard output or, failing that, of standard
// input (CONOUT$). Its keyboard is read only while standard input is the
// console.
class WinConsole final : public terminal::ConsoleTerminal {
 public:
  WinConsole();
  WinConsole(const WinConsole&) = delete;
  WinConsole& operator=(const WinConsole&) = delete;
  ~WinConsole();

  bool serves_console() const override { return input_is_console_ || output_is_console_; }
  bool open() override;
  bool is_open() const override { return output_ != INVALID_HANDLE_VALUE && !given_back_; }
  std::pair<int, int> size() const override;
  // The console tells where its cursor is at once: timeout_ms is not needed.
  std::optional<terminal::TerminalPosition> cursor_position(int timeout_ms) override;
  const terminal::TerminalState& found() const override { return found_; }
  void on_give_back(std::function<void()> last_output) override {
    last_output_ = std::move(last_output);
  }

  // Bytes are collected and played at flush.
  void send(std::string_view bytes) override { pending_ += bytes; }
  void flush() override;
  void set_farewell(std::string_view text) override { farewell_ = text; }

  // The keyboard's input handle, while standard input is the console and
  // the console is open; INVALID_HANDLE_VALUE otherwise.
  HANDLE keyboard() const { return is_open() && input_is_console_ ? input_ : INVALID_HANDLE_VALUE; }

  // The last output, the farewell, then the modes and the cursor as found.
  // Once given back the console is not taken again.
  void restore();
  // The same after a crash: only the farewell and the modes.
  void restore_after_crash();

 private:
  void give_modes_back();

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool input_is_console_ = false;
  bool output_is_console_ = false;
  bool own_output_ = false;  // CONOUT$, opened here
  bool open_tried_ = false;
  bool given_back_ = false;
  DWORD saved_input_mode_ = 0;
  DWORD saved_output_mode_ = 0;
  CONSOLE_CURSOR_INFO saved_cursor_{25, TRUE};
  std::optional<WinConsoleCells> cells_;
  std::optional<ConsolePlayer> player_;
  std::string pending_;
  std::string farewell_;
  terminal::TerminalState found_;
  std::function<void()> last_output_;
};

}  // namespace vornel::platform::windows
