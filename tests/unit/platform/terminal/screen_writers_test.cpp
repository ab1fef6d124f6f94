#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/plain_terminal.hpp"
#include "platform/terminal/terminal_canvas.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "support/charset_print.hpp"

namespace vornel::platform::terminal {
namespace {

// The terminal as the writers see it: what each flush wrote, and the
// farewell last set.
class RecordedOutput final : public TerminalOutput {
 public:
  void send(std::string_view bytes) override { collected_ += bytes; }
  void set_farewell(std::string_view text) override { farewell = text; }
  void flush() override {
    writes.push_back(collected_);
    collected_.clear();
  }

  std::vector<std::string> writes;
  std::string farewell;

 private:
  std::string collected_;
};

TEST(TerminalCanvas, FlushesWhatItDrewOnceAndLeavesTheRowBelowIt) {
  RecordedOutput output;
  TerminalCanvas canvas(output);
  canvas.reset(24, 80, 80, 0, 0, Charset::utf8);
  canvas.flush();
  EXPECT_TRUE(output.writes.empty());

  canvas.draw(0, 0, make_cell('A', 0x07));
  canvas.flush();
  canvas.flush();
  EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[0;37;40mA"});
  EXPECT_EQ(output.farewell, "\x1b[0m\r\n\x1b[?25h");
}

// Black is set as black, for a blank too: the terminal's default
// background may be any colour. Erasing takes the default colours, and only
// beyond the screen's width.
TEST(TerminalCanvas, SetsEveryBackgroundAndErasesInTheDefaultColours) {
  RecordedOutput output;
  TerminalCanvas canvas(output);
  canvas.reset(24, 100, 80, 0, 0, Charset::utf8);
  canvas.draw(0, 0, make_cell(' ', 0x00));
  canvas.draw(0, 1, make_cell('A', 0x1E));
  canvas.draw(0, 2, make_cell(' ', 0x00));
  canvas.erase_rest(0, 80);
  canvas.flush();
  EXPECT_EQ(output.writes,
            std::vector<std::string>{"\x1b[0;40m \x1b[93;44mA\x1b[40m \x1b[81G\x1b[49m\x1b[K"});
  EXPECT_FALSE(canvas.rest_unknown(0));
}

// The program's rows run from the cursor's row at start to the lowest one
// it reached, and move up as the terminal scrolls; a row it left blank that
// the farewell goes to is erased for the shell.
TEST(TerminalCanvas, KeepsTheProgramsRowsAndLeavesTheLastBlankOneErased) {
  RecordedOutput output;
  TerminalCanvas canvas(output);
  canvas.reset(24, 80, 80, 5, 0, Charset::utf8);
  canvas.take_row(8);
  EXPECT_FALSE(canvas.program_row(4));
  EXPECT_TRUE(canvas.program_row(6));
  canvas.scroll_up(2);
  EXPECT_EQ(canvas.first_program_row(), 3);
  EXPECT_EQ(canvas.last_program_row(), 6);

  canvas.draw(5, 0, make_cell('A', 0x07));
  canvas.draw(6, 0, make_cell(' ', 0x00));
  canvas.flush();
  EXPECT_EQ(output.farewell, "\x1b[0m\r\x1b[K\x1b[?25h");
}

struct CursorColours {
  const char* name;
  bool colours_cursor;      // the terminal takes OSC 12
  std::string first;        // sent for the cursor in light grey
  std::string again;        // sent for it once more, and in yellow
  std::string after_reset;  // sent for it in yellow once the canvas started over
  std::string farewell_end;
};

void PrintTo(const CursorColours& c, std::ostream* os) {
  *os << c.name;
}

class CanvasCursorColour : public ::testing::TestWithParam<CursorColours> {};

// The cursor's colour is sent when it changes, and given back at the end,
// also after the canvas started over (the terminal still shows it after a
// resize); a terminal that takes no OSC gets none.
TEST_P(CanvasCursorColour, IsSentWhenItChangesAndGivenBack) {
  const CursorColours& c = GetParam();
  RecordedOutput output;
  TerminalCanvas canvas(output, c.colours_cursor);
  // What a flush writes (nothing when nothing is to be sent).
  const auto flushed = [&] {
    const std::size_t before = output.writes.size();
    canvas.flush();
    return output.writes.size() > before ? output.writes.back() : std::string();
  };
  canvas.reset(24, 80, 80, 0, 0, Charset::utf8);
  canvas.draw(0, 0, make_cell('A', 0x07));
  canvas.set_cursor(true, 0, 7);
  EXPECT_EQ(flushed(), "\x1b[0;37;40mA" + c.first);
  canvas.set_cursor(true, 0, 7);
  canvas.set_cursor(false, 0, 14);
  canvas.set_cursor(true, 0, 14);
  EXPECT_EQ(flushed(), "\x1b[?25l\x1b[?25h" + c.again);
  EXPECT_TRUE(output.farewell.ends_with(c.farewell_end));

  canvas.reset(24, 80, 80, 0, 0, Charset::utf8);
  canvas.draw(0, 0, make_cell('A', 0x07));
  EXPECT_EQ(flushed(), "\x1b[0;37;40mA");
  EXPECT_TRUE(output.farewell.ends_with(c.farewell_end));
  canvas.set_cursor(true, 0, 14);
  EXPECT_EQ(flushed(), c.after_reset);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CanvasCursorColour,
    ::testing::Values(CursorColours{"Osc", true, "\x1b]12;#aaaaaa\x1b\\", "\x1b]12;#ffff55\x1b\\",
                                    "\x1b]12;#ffff55\x1b\\", "\x1b[?25h\x1b]112\x1b\\"},
                      CursorColours{"NoOsc", false, "", "", "", "\x1b[?25h"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTerminal, FlushesTheLineOnceAndEndsItInTheFarewell) {
  RecordedOutput output;
  PlainTerminal plain(output);
  plain.reset(0, 80, 80, Charset::utf8);
  plain.flush();
  EXPECT_TRUE(output.writes.empty());

  pc::TextScreen screen;
  screen.cells.assign(25 * 80, make_cell(' ', 0x07));
  screen.cells[0] = make_cell('H', 0x07);
  screen.cells[1] = make_cell('i', 0x07);
  screen.cursor = {0, 2};
  plain.show(screen);
  plain.flush();
  plain.flush();
  EXPECT_EQ(output.writes, std::vector<std::string>{"\rHi"});
  EXPECT_EQ(output.farewell, "\r\n");
}

// é (82h), then the light shade (B0h), as both writers send them in each
// character set.
struct GlyphCase {
  Charset charset;
  std::string bytes;
};

class WrittenGlyphs : public ::testing::TestWithParam<GlyphCase> {};

void PrintTo(const GlyphCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.charset);
}

TEST_P(WrittenGlyphs, AreTheSetsOwnCharactersOrStandIns) {
  RecordedOutput canvas_output;
  TerminalCanvas canvas(canvas_output);
  canvas.reset(24, 80, 80, 0, 0, GetParam().charset);
  canvas.draw(0, 0, make_cell(0x82, 0x07));
  canvas.draw(0, 1, make_cell(0xB0, 0x07));
  canvas.flush();
  EXPECT_EQ(canvas_output.writes, std::vector<std::string>{"\x1b[0;37;40m" + GetParam().bytes});

  RecordedOutput plain_output;
  PlainTerminal plain(plain_output);
  plain.reset(0, 80, 80, GetParam().charset);
  pc::TextScreen screen;
  screen.cells.assign(25 * 80, make_cell(' ', 0x07));
  screen.cells[0] = make_cell(0x82, 0x07);
  screen.cells[1] = make_cell(0xB0, 0x07);
  screen.cursor = {0, 2};
  plain.show(screen);
  plain.flush();
  EXPECT_EQ(plain_output.writes, std::vector<std::string>{"\r" + GetParam().bytes});
}

INSTANTIATE_TEST_SUITE_P(Charsets, WrittenGlyphs,
                         ::testing::Values(GlyphCase{Charset::utf8, "\u00E9\u2591"},
                                           GlyphCase{Charset::latin1, "\xE9#"},
                                           GlyphCase{Charset::latin9, "\xE9#"},
                                           GlyphCase{Charset::ascii, "e#"}));

}  // namespace
}  // namespace vornel::platform::terminal
