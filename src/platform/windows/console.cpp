/*
 * Runs the terminal on a Windows console. open() saves the console's modes and cursor and sets up
 * the cells and the player that writes to them; flush() then plays the collected bytes through
 * that player. At the end restore() plays what is left, then the farewell, and puts the saved
 * state back.
 */
#include "platform/windows/console.hpp"

#include <algorithm>

#include "platform/windows/standard_handles.hpp"

namespace vornel::platform::windows {

WinConsole::WinConsole()
    : input_(standard_host_handle(0)),
      input_is_console_(is_console_handle(input_)),
      output_is_console_(is_console_handle(standard_host_handle(1))) {}

WinConsole::~WinConsole() {
  // Before the close, as it still writes through output_. Only a handle opened here is closed, not
  // the standard one.
  restore();
  if (own_output_) ::CloseHandle(output_);
}

bool WinConsole::open() {
  // One attempt only: after a failure, later calls don't try again.
  if (open_tried_) return is_open();
  open_tried_ = true;
  if (!serves_console()) return false;
  HANDLE output = standard_host_handle(1);
  // With standard output redirected, CONOUT$ still reaches the console's screen.
  if (!output_is_console_) {
    output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
    own_output_ = true;
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleMode(output, &saved_output_mode_) ||
      !::GetConsoleScreenBufferInfo(output, &info)) {
    if (own_output_) ::CloseHandle(output);
    own_output_ = false;
    return false;
  }
  output_ = output;
  ::GetConsoleCursorInfo(output_, &saved_cursor_);
  // A line feed on the bottom row scrolls; the cells are written directly.
  ::SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  cells_.emplace(output_);
  cells_->keep_own_cursor(saved_cursor_);
  player_.emplace(*cells_, info.wAttributes);
  if (input_is_console_ && ::GetConsoleMode(input_, &saved_input_mode_)) {
    // Keys one at a time, unechoed, Ctrl-C among them; resizes reported; a
    // selection with the mouse as the user had it.
    ::SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                                 (saved_input_mode_ & ENABLE_QUICK_EDIT_MODE));
  }
  return true;
}

std::pair<int, int> WinConsole::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return {25, 80};
  const SMALL_RECT& window = info.srWindow;
  // The window's edges are inclusive: Top 10 and Bottom 34 make 25 rows.
  return {std::max(1, window.Bottom - window.Top + 1), std::max(1, window.Right - window.Left + 1)};
}

// The cursor's place, counted from the window's top left; the cells are
// counted from there on.
std::optional<terminal::TerminalPosition> WinConsole::cursor_position(int) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!is_open() || !::GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
  cells_->look_again();
  const SMALL_RECT& window = info.srWindow;
  // A cursor outside the window counts as on its nearest edge: with Top 100 and Bottom 124, Y 130
  // gives row 24, reported as 25.
  const int row =
      std::clamp<int>(info.dwCursorPosition.Y - window.Top, 0, window.Bottom - window.Top);
  const int column =
      std::clamp<int>(info.dwCursorPosition.X - window.Left, 0, window.Right - window.Left);
  player_->cursor_is_at(row, column);
  return terminal::TerminalPosition{row + 1, column + 1};
}

void WinConsole::flush() {
  if (pending_.empty()) return;
  if (is_open()) player_->play(pending_);
  // Dropped even when nothing was played, so stale bytes can't come out later.
  pending_.clear();
}

void WinConsole::restore() {
  if (!is_open()) return;
  if (last_output_) {
    // Emptied before the call, so that a nested restore() can't run it twice.
    const std::function<void()> last = std::exchange(last_output_, nullptr);
    last();
  }
  flush();
  player_->play(farewell_);
  give_modes_back();
}

void WinConsole::restore_after_crash() {
  if (!is_open()) return;
  // Neither the last-output callback nor the pending bytes are played here, just the farewell last
  // set.
  player_->play(farewell_);
  give_modes_back();
}

void WinConsole::give_modes_back() {
  given_back_ = true;
  ::SetConsoleCursorInfo(output_, &saved_cursor_);
  ::SetConsoleMode(output_, saved_output_mode_);
  if (input_is_console_) ::SetConsoleMode(input_, saved_input_mode_);
}

}  // namespace vornel::platform::windows
