/*
 * Takes over the console for drawing and hands it back. Opening saves the output mode, output code
 * page and, for a console keyboard, the input mode before changing them. Sent bytes gather in a
 * buffer until a flush writes them, and size and cursor queries ask the console afresh. Giving
 * back sets a flag that makes the console count as closed, so a second restore does nothing.
 */
#include "platform/windows/win_console.hpp"

#include <algorithm>

namespace vornel::platform::windows {

namespace {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

// The window of the console's buffer, where the program's rows stand.
std::optional<CONSOLE_SCREEN_BUFFER_INFO> buffer_info(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output, &info)) return std::nullopt;
  return info;
}

}  // namespace

WinConsole::WinConsole()
    : input_(::GetStdHandle(STD_INPUT_HANDLE)),
      input_is_console_(is_console(input_)),
      output_is_console_(is_console(::GetStdHandle(STD_OUTPUT_HANDLE))) {}

WinConsole::~WinConsole() {
  restore();
  // Closed only after the restore, which still writes through this handle; a standard output
  // handle is left to the process.
  if (own_output_) ::CloseHandle(output_);
}

bool WinConsole::open() {
  // One attempt is made: a later call reports the present state, so a failure is not retried.
  if (open_tried_) return is_open();
  open_tried_ = true;
  if (!serves_console()) return false;
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!output_is_console_) {
    output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
    own_output_ = true;
  }
  // The output handle is stored only once its mode is saved, so an open console has a mode to go
  // back to.
  if (!::GetConsoleMode(output, &saved_output_mode_)) {
    if (own_output_) ::CloseHandle(output);
    own_output_ = false;
    return false;
  }
  output_ = output;
  saved_output_code_page_ = ::GetConsoleOutputCP();
  ::SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                                ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  ::SetConsoleOutputCP(CP_UTF8);
  if (input_is_console_ && ::GetConsoleMode(input_, &saved_input_mode_)) {
    // Keys one at a time, unechoed, Ctrl-C among them; resizes reported.
    ::SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  }
  return true;
}

std::pair<int, int> WinConsole::size() const {
  const auto info = buffer_info(output_);
  if (!info) return {25, 80};
  const SMALL_RECT& window = info->srWindow;
  // Both edges are inclusive: a window from row 100 to row 124 has 25 rows.
  return {std::max(1, window.Bottom - window.Top + 1), std::max(1, window.Right - window.Left + 1)};
}

// The cursor's place in the buffer, counted from the window's top left.
std::optional<terminal::TerminalPosition> WinConsole::cursor_position(int) {
  const auto info = buffer_info(output_);
  if (!info) return std::nullopt;
  const SMALL_RECT& window = info->srWindow;
  const COORD at = info->dwCursorPosition;
  if (at.Y < window.Top || at.Y > window.Bottom) return std::nullopt;
  // Counted from 1: with the window's top at 100, buffer row 104 is row 5. A column outside the
  // window is moved to its nearest edge, while a row outside gives no position.
  return terminal::TerminalPosition{
      at.Y - window.Top + 1, std::clamp(at.X - window.Left, 0, window.Right - window.Left) + 1};
}

void WinConsole::flush() {
  if (pending_.empty()) return;
  if (is_open()) write_all(pending_);
  // Emptied even when the console is not open, so those bytes are dropped.
  pending_.clear();
}

void WinConsole::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    // A partial write goes on from the first byte not taken; a refused or empty one drops the
    // rest, which avoids an endless loop.
    if (!::WriteFile(output_, bytes.data(), count, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

void WinConsole::restore() {
  if (!is_open()) return;
  if (last_output_) {
    // Taken out before it is called, so it runs at most once; the console is still open, so what
    // it sends reaches the flush below.
    const std::function<void()> last = std::exchange(last_output_, nullptr);
    last();
  }
  flush();
  write_all(farewell_);
  give_modes_back();
}

void WinConsole::restore_after_crash() {
  if (!is_open()) return;
  write_all(farewell_);
  give_modes_back();
}

void WinConsole::give_modes_back() {
  given_back_ = true;
  ::SetConsoleMode(output_, saved_output_mode_);
  ::SetConsoleOutputCP(saved_output_code_page_);
  if (input_is_console_) ::SetConsoleMode(input_, saved_input_mode_);
}

}  // namespace vornel::platform::windows
