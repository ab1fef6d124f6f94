// The screen's terminal bytes played on a console through its cell services.

#include "platform/windows/console_player.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornel::platform::windows {
namespace {

// A console of 5 rows and 10 columns that writes down what it is asked.
class RecordingCells : public ConsoleCells {
 public:
  // Rows come first, then columns. Positions count from 0, so the last cell is 4,9, where the
  // cases expect moves to stop.
  std::pair<int, int> window_size() const override { return {5, 10}; }
  void write(int row, int column, std::u16string_view text, std::uint16_t attribute) override {
    std::string ascii;
    // Anything beyond ASCII is noted as one '#' per UTF-16 unit, so the expected strings show how
    // many cells a glyph takes, not which glyph it is.
    for (const char16_t ch : text) ascii += ch < 0x80 ? static_cast<char>(ch) : '#';
    add("write " + std::to_string(row) + "," + std::to_string(column) + " " + hex(attribute) + " " +
        ascii);
  }
  void fill(int row, int column, int count, std::uint16_t attribute) override {
    add("fill " + std::to_string(row) + "," + std::to_string(column) + " " + std::to_string(count) +
        " " + hex(attribute));
  }
  void scroll_up() override { add("scroll up"); }
  void scroll_down(std::uint16_t attribute) override { add("scroll down " + hex(attribute)); }
  void place_cursor(int row, int column) override {
    add("cursor " + std::to_string(row) + "," + std::to_string(column));
  }
  void set_cursor_look(bool visible, int style) override {
    add(std::string(visible ? "shown" : "hidden") + " style " + std::to_string(style));
  }
  void bell() override { add("bell"); }

  // Public so that a test can empty it between two plays.
  std::vector<std::string> calls;

 private:
  static std::string hex(std::uint16_t attribute) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The shift binds tighter than the mask, so this takes the high digit and then the low one:
    // 1Eh becomes "1E".
    return {kDigits[attribute >> 4 & 0xF], kDigits[attribute & 0xF]};
  }
  void add(std::string call) { calls.push_back(std::move(call)); }
};

using Calls = std::vector<std::string>;

struct Case {
  const char* name;
  std::string bytes;
  Calls calls;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Playing : public ::testing::TestWithParam<Case> {};

// Each case starts on the second row and third column in light grey on black. The whole list is
// compared, so order counts and an additional call fails. The cursor is expected once per play, as
// the last call, however often the bytes moved it.
TEST_P(Playing, AsksTheConsoleForWhatATerminalWouldShow) {
  RecordingCells cells;
  ConsolePlayer player(cells, 0x07);
  player.cursor_is_at(1, 2);

  player.play(GetParam().bytes);

  EXPECT_EQ(cells.calls, GetParam().calls);
}

// SGR numbers the colours red, green, blue from the low bit, the attribute blue, green, red: 96
// (bright cyan) on 40 becomes 0Bh, and 93 on 44 becomes 1Eh. Sequences count rows and columns from
// 1, so 4;9H lands on 3,8. Counts are cut at the window: from column 8, 5X fills two cells.
// Writing on the last column moves on only when another character follows, as "abc" from column 8
// shows. Changes of the cursor's look are gathered into one call with the final state.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Playing,
    ::testing::Values(
        Case{"text at the cursor, in the console's colours",
             "ab",
             {"write 1,2 07 ab", "cursor 1,4"}},
        Case{"colours of the PC palette",
             "\x1b[96;40mHi\x1b[0;93;44mX\x1b[39;49mY",
             {"write 1,2 0B Hi", "write 1,4 1E X", "write 1,5 07 Y", "cursor 1,6"}},
        Case{"a glyph of the code page", "\xe2\x96\x91", {"write 1,2 07 #", "cursor 1,3"}},
        Case{"moves",
             "\r\x1b[3Ga\x1b[2Ab\x1b[Bc\x1b[2Dd\x1b[5Ce\x1b[4;9Hf",
             {"write 1,2 07 a", "write 0,3 07 b", "write 1,4 07 c", "write 1,3 07 d",
              "write 1,9 07 e", "write 3,8 07 f", "cursor 3,9"}},
        Case{"moves stay in the window",
             "\x1b[9A\x1b[99Dx\x1b[99B\x1b[99Cy",
             {"write 0,0 07 x", "write 4,9 07 y", "cursor 4,9"}},
        Case{"erasures in the current background",
             "\x1b[44m\x1b[K\x1b[49m\x1b[J",
             {"fill 1,2 8 17", "fill 1,2 8 07", "fill 2,0 10 07", "fill 3,0 10 07",
              "fill 4,0 10 07", "cursor 1,2"}},
        Case{"cells erased from the cursor, which stays",
             "\x1b[44m\x1b[3Xa\x1b[1;9H\x1b[5X",
             {"fill 1,2 3 17", "write 1,2 17 a", "fill 0,8 2 17", "cursor 0,8"}},
        Case{"a line feed on the bottom row scrolls",
             "\x1b[5;1H\nz",
             {"scroll up", "write 4,0 07 z", "cursor 4,1"}},
        Case{"a reverse index on the top row scrolls down",
             "\x1b[1;1H\x1bM\x1b[41m\x1bM",
             {"scroll down 07", "scroll down 47", "cursor 0,0"}},
        Case{"text past the right edge goes on on the next row",
             "\x1b[1;9Habc",
             {"write 0,8 07 ab", "write 1,0 07 c", "cursor 1,1"}},
        Case{"the cursor's look once",
             "\x1b[?25l\x1b[3 q\x1b[?25h",
             {"shown style 3", "cursor 1,2"}},
        Case{"bell and backspace",
             "a\a\bb",
             {"write 1,2 07 a", "bell", "write 1,2 07 b", "cursor 1,3"}},
        Case{"sequences of terminals passed over",
             "\x1b]12;#aaaaaa\x1b\\\x1b]112\a\x1bP$q q\x1b\\\x1b[?1h\x1b=\x1b[?1036l\x1b>\x1b[6nq",
             {"write 1,2 07 q", "cursor 1,3"}},
        Case{"a sequence broken off at the end", "a\x1b[3", {"write 1,2 07 a", "cursor 1,3"}}));

// Position and colours must outlive a call to play. The first play moves to 1,2 and changes the
// foreground alone, so 1Fh becomes 1Ch: bright red on the blue background it was constructed with.
TEST(Playing, GoesOnWhereTheLastBytesLeftIt) {
  RecordingCells cells;
  ConsolePlayer player(cells, 0x1F);
  player.play("\x1b[2;3H\x1b[91m");
  // Drops what the first play asked for, so that the comparison covers the second one alone.
  cells.calls.clear();

  player.play("x");

  // The parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(cells.calls, (Calls{"write 1,2 1C x", "cursor 1,3"}));
}

}  // namespace
}  // namespace vornel::platform::windows
