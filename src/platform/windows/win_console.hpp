#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/terminal/console_terminal.hpp"

namespace vornel::platform::windows {

// The Windows console, opened at its first use in virtual-terminal mode:
// the screen's bytes are UTF-8 text with escape sequences, which the
// console itself draws. The modes and code pages found at the open are
// given back at every way out (the end, an error, a crash, a close of the
// console window).
//
// The console is the one of standard output or, failing that, of standard
// input (CONOUT$). Its keyboard is read only while standard input is the
// console; otherwise it keeps its own handling of Ctrl-C.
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
  // The console tells where its cursor is at once; timeout_ms is not needed.
  std::optional<terminal::TerminalPosition> cursor_position(int timeout_ms) override;
  const terminal::TerminalState& found() const override { return found_; }
  void on_give_back(std::function<void()> last_output) override {
    last_output_ = std::move(last_output);
  }

  // Bytes are collected and go out in one write at flush: the console must
  // never see an escape sequence split over two writes.
  void send(std::string_view bytes) override { pending_ += bytes; }
  void flush() override;
  void set_farewell(std::string_view text) override { farewell_ = text; }

  // The keyboard's input handle, while standard input is the console and
  // the console is open; INVALID_HANDLE_VALUE otherwise.
  HANDLE keyboard() const { return is_open() && input_is_console_ ? input_ : INVALID_HANDLE_VALUE; }

  // The last output, the farewell, then the modes and code pages as found.
  // Once given back the console is not taken again.
  void restore();
  // The same after a crash: only the farewell and the modes.
  void restore_after_crash();

 private:
  void write_all(std::string_view bytes);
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
  UINT saved_output_code_page_ = 0;
  std::string pending_;
  std::string farewell_;
  terminal::TerminalState found_;
  std::function<void()> last_output_;
};

}  // namespace vornel::platform::windows
