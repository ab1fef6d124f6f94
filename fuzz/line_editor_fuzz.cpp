// The line editor fed arbitrary key words from the keyboard, or arbitrary
// redirected bytes, line after line until the break or the end of the
// input: every line it gives fits its limit, and the console cursor stays on
// the screen.
//
// Input: a flags byte (bit 0: standard input redirected, bit 1: standard
// output redirected, bit 2: keys typed ahead rather than by hand, bit 3: a
// 40-column screen, bit 4: an older keyboard without the enhanced keys),
// the row and column the cursor starts at, then the redirected bytes or the
// key words (low byte first).

#include <cstdint>
#include <string_view>

#include "base/runtime_error.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "fuzz_input.hpp"
#include "support/host_directory_sim.hpp"

using vornel::base::ErrorKind;
using vornel::base::RuntimeError;
using vornel::base::Text;
using vornel::console::kMaxLine;
using vornel::console::LineEditor;
using vornel::console::Screen;
namespace fuzzing = vornel::fuzzing;
namespace testing = vornel::testing;
namespace platform = vornel::platform;
namespace err = vornel::base::err;

namespace {

constexpr int kMostLines = 64;

void check_cursor(const Screen& screen, platform::sim::SimVideo& video) {
  fuzzing::require(screen.row() >= 1 && screen.row() <= video.rows(), "the cursor row is off");
  fuzzing::require(screen.column() >= 1 && screen.column() <= screen.width(),
                   "the cursor column is off");
  const platform::CursorPosition hardware = video.cursor();
  fuzzing::require(hardware.row < video.rows() && hardware.column < video.mode().columns,
                   "the hardware cursor is off the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint8_t flags = input.byte();
  const std::uint8_t columns = (flags & 8) != 0 ? 40 : 80;
  testing::HostDirectorySim sim("/", "/", columns, 25);
  const auto row = static_cast<std::uint8_t>(input.byte() % 25);
  const auto column = static_cast<std::uint8_t>(input.byte() % columns);
  if ((flags & 1) != 0) {
    sim.dos.redirect_input(std::string(input.rest()));
  } else {
    while (!input.empty()) sim.keyboard.press(input.word());
  }
  if ((flags & 2) != 0) sim.dos.redirect_output();
  sim.keyboard.set_typing((flags & 4) != 0 ? platform::sim::SimKeyboard::Typing::ahead
                                           : platform::sim::SimKeyboard::Typing::by_hand);
  if ((flags & 16) != 0) sim.keyboard.set_machine(0xFE, 0x00);
  sim.video.set_cursor({row, column});

  Screen screen(sim.platform());
  LineEditor editor(sim.platform(), screen);
  screen.read_screen_state();
  screen.test_console();
  try {
    for (int line = 0; line < kMostLines; ++line) {
      const Text text = editor.read_line();
      fuzzing::require(text.size() <= kMaxLine, "a line beyond the longest");
      check_cursor(screen, sim.video);
    }
  } catch (const RuntimeError& error) {
    fuzzing::require(error.kind == ErrorKind::brk || error.number == err::input_past_end,
                     "the line editor ended with an error other than the break or the end");
    check_cursor(screen, sim.video);
  }
  return 0;
}
