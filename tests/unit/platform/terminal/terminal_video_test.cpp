#include "platform/terminal/terminal_video.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/screen.hpp"
#include "support/host_directory_sim.hpp"
#include "support/monitor.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::terminal {
namespace {

using testing::Monitor;

struct Start {
  int rows;
  int columns;
  std::optional<std::string> report;
  VideoMode mode;
  int screen_rows;
  CursorPosition cursor;
};

void PrintTo(const Start& s, std::ostream* os) {
  *os << s.columns << "x" << s.rows << " report " << s.report.value_or("none");
}

class MonitorStart : public ::testing::TestWithParam<Start> {};

// The adapter's mode follows the terminal's size, and the screen's cursor
// is where the terminal's stood, the window showing the screen's bottom.
TEST_P(MonitorStart, TakesTheModeAndCursorFromTheTerminal) {
  const Start& s = GetParam();
  Monitor monitor(s.rows, s.columns, s.report);
  EXPECT_EQ(monitor.video().mode().mode, s.mode.mode);
  EXPECT_EQ(monitor.video().mode().columns, s.mode.columns);
  EXPECT_EQ(monitor.video().rows(), s.screen_rows);
  EXPECT_EQ(monitor.video().cursor().row, s.cursor.row);
  EXPECT_EQ(monitor.video().cursor().column, s.cursor.column);
  EXPECT_EQ(monitor.received(), "\x1b[6n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MonitorStart,
                         ::testing::Values(Start{24, 80, "4;1", {3, 80}, 25, {4, 0}},
                                           Start{24, 80, "24;7", {3, 80}, 25, {24, 6}},
                                           Start{25, 80, "25;1", {3, 80}, 25, {24, 0}},
                                           Start{30, 100, "2;1", {3, 80}, 25, {0, 0}},
                                           Start{30, 100, "30;1", {3, 80}, 25, {24, 0}},
                                           Start{44, 120, "10;1", {3, 80}, 43, {8, 0}},
                                           Start{50, 132, "10;100", {3, 80}, 50, {9, 79}},
                                           Start{20, 60, "20;1", {1, 40}, 25, {24, 0}},
                                           Start{24, 80, std::nullopt, {3, 80}, 25, {24, 0}}));

struct Colours {
  std::uint8_t attribute;
  std::string sgr;
};

void PrintTo(const Colours& c, std::ostream* os) {
  *os << "attribute " << int{c.attribute};
}

class MonitorColours : public ::testing::TestWithParam<Colours> {};

// The PC palette (blue, green, red in the low bits; the high bit of the
// foreground bright) in SGR's order (red, green, blue), blink as SGR 5.
TEST_P(MonitorColours, DrawACellWithItsAttributeAsSgr) {
  Monitor monitor(25, 80, "1;1");
  monitor.video().cells()[0] = make_cell('A', GetParam().attribute);
  monitor.video().present();
  const std::string drawn = "\x1b[6n\x1b[" + GetParam().sgr + "mA";
  EXPECT_EQ(monitor.received().substr(0, drawn.size()), drawn);
}

INSTANTIATE_TEST_SUITE_P(Palette, MonitorColours,
                         ::testing::Values(Colours{0x07, "0;37;40"}, Colours{0x1E, "0;93;44"},
                                           Colours{0x06, "0;33;40"}, Colours{0x4F, "0;97;41"},
                                           Colours{0x70, "0;30;47"}, Colours{0x8B, "0;96;40;5"},
                                           Colours{0x25, "0;35;42"}, Colours{0x39, "0;94;46"}));

// A console writer over the monitor, as the line editor uses it.
struct TypingScreen {
  explicit TypingScreen(TerminalVideo& video)
      : screen({sim.dos, video, sim.keyboard, sim.machine}) {
    screen.read_screen_state();
    screen.test_console();
  }
  testing::TempDir dir;
  testing::HostDirectorySim sim{dir.path().string(), dir.path().string()};
  console::Screen screen;
};

TEST(MonitorOutput, ACharacterTypedAtTheEndOfALineCostsOneByte) {
  Monitor monitor(24, 80, "5;1");
  TypingScreen typing(monitor.video());
  const std::optional<int> light_blue[] = {9};
  typing.screen.set_colour(light_blue);
  typing.screen.show_text("> ", base::Ending::none);
  typing.screen.show_cursor({7, 7});
  monitor.video().present();
  // The whole row in the PC's colours, the blanks that end it erased on
  // black (the cursor steps over the first of them by writing it again); the
  // cursor in the light grey of the blank it stands on.
  EXPECT_EQ(monitor.received(), "\x1b[6n\x1b[0;94;40m>\x1b[79X \x1b[3 q\x1b]12;#aaaaaa\x1b\\");
  for (char ch : std::string("Hi there")) {
    typing.screen.put_on_screen(static_cast<unsigned char>(ch), true);
    typing.screen.show_cursor({7, 7});
    monitor.video().present();
    EXPECT_EQ(monitor.received(), std::string(1, ch));
  }
  typing.screen.put_on_screen(0xB0, true);
  typing.screen.show_cursor({7, 7});
  monitor.video().present();
  EXPECT_EQ(monitor.received(), "\u2591");
}

}  // namespace
}  // namespace vornel::platform::terminal
