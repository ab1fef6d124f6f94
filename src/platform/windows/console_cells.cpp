#include "platform/windows/console_cells.hpp"

#include <algorithm>
#include <vector>

namespace vornel::platform::windows {

void WinConsoleCells::look_again() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
  window_ = info.srWindow;
  rows_ = std::max(1, window_.Bottom - window_.Top + 1);
  columns_ = std::max(1, window_.Right - window_.Left + 1);
}

COORD WinConsoleCells::at(int row, int column) const {
  return {static_cast<SHORT>(window_.Left + column), static_cast<SHORT>(window_.Top + row)};
}

void WinConsoleCells::write(int row, int column, std::u16string_view text,
                            std::uint16_t attribute) {
  DWORD done = 0;
  const auto count = static_cast<DWORD>(text.size());
  ::WriteConsoleOutputCharacterW(output_, reinterpret_cast<const wchar_t*>(text.data()), count,
                                 at(row, column), &done);
  const std::vector<WORD> attributes(text.size(), attribute);
  ::WriteConsoleOutputAttribute(output_, attributes.data(), count, at(row, column), &done);
}

void WinConsoleCells::fill(int row, int column, int count, std::uint16_t attribute) {
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(count), at(row, column), &done);
  ::FillConsoleOutputAttribute(output_, attribute, static_cast<DWORD>(count), at(row, column),
                               &done);
}

// A line feed on the window's bottom row, which the console serves as it
// serves any program's: into its history where it keeps one.
void WinConsoleCells::scroll_up() {
  ::SetConsoleCursorPosition(output_, at(rows_ - 1, 0));
  DWORD done = 0;
  ::WriteConsoleW(output_, L"\n", 1, &done, nullptr);
  look_again();
}

void WinConsoleCells::scroll_down(std::uint16_t attribute) {
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = attribute;
  const SMALL_RECT window = window_;
  ::ScrollConsoleScreenBufferW(output_, &window, &window, at(1, 0), &blank);
}

void WinConsoleCells::place_cursor(int row, int column) {
  ::SetConsoleCursorPosition(output_, at(row, column));
}

// The styles of the terminal's cursor as the console's cursor heights: a
// block as the PC's half block, an underline, a bar as a thin line.
void WinConsoleCells::set_cursor_look(bool visible, int style) {
  CONSOLE_CURSOR_INFO info = own_cursor_;
  if (style == 1 || style == 2) info.dwSize = 50;
  if (style == 3 || style == 4) info.dwSize = 25;
  if (style == 5 || style == 6) info.dwSize = 10;
  info.bVisible = visible ? TRUE : FALSE;
  ::SetConsoleCursorInfo(output_, &info);
}

void WinConsoleCells::bell() {
  DWORD done = 0;
  ::WriteConsoleW(output_, L"\a", 1, &done, nullptr);
}

}  // namespace vornel::platform::windows
