/*
 * Checks the bytes that TerminalCanvas and PlainTerminal send, with a RecordedOutput in place of
 * the terminal. Both writers take their content first and send it on flush, so each test draws,
 * flushes and compares the list of writes. The parameterised test puts the same two cells through
 * both writers in each character set.
 */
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
  // A flush with nothing collected is recorded too, as an empty string, so an empty `writes` shows
  // that the writer never flushed the output.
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
  // Attribute 07h is light grey on black, 37 and 40. The second flush adds no entry, as nothing
  // was drawn since the first.
  EXPECT_EQ(output.writes, std::vector<std::string>{"\x1b[0;37;40mA"});
  // The farewell resets the colours, goes to the start of the next row and shows the cursor.
  EXPECT_EQ(output.farewell, "\x1b[0m\r\n\x1b[?25h");
}

TEST(PlainTerminal, FlushesTheLineOnceAndEndsItInTheFarewell) {
  RecordedOutput output;
  PlainTerminal plain(output);
  plain.reset(0, 80, 80, Charset::utf8);
  plain.flush();
  EXPECT_TRUE(output.writes.empty());

  TextScreen screen;
  screen.cells.assign(25 * 80, make_cell(' ', 0x07));
  screen.cells[0] = make_cell('H', 0x07);
  screen.cells[1] = make_cell('i', 0x07);
  // The cursor stands right behind "Hi"; the blanks that fill the other columns don't appear in
  // the bytes sent.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GlyphCase.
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
  TextScreen screen;
  screen.cells.assign(25 * 80, make_cell(' ', 0x07));
  screen.cells[0] = make_cell(0x82, 0x07);
  screen.cells[1] = make_cell(0xB0, 0x07);
  screen.cursor = {0, 2};
  plain.show(screen);
  plain.flush();
  EXPECT_EQ(plain_output.writes, std::vector<std::string>{"\r" + GetParam().bytes});
}

// Latin-1 and Latin-9 have é at E9h but no shade, so # stands in for it; ASCII lacks both and gets
// e and #.
INSTANTIATE_TEST_SUITE_P(Charsets, WrittenGlyphs,
                         ::testing::Values(GlyphCase{Charset::utf8, "\u00E9\u2591"},
                                           GlyphCase{Charset::latin1, "\xE9#"},
                                           GlyphCase{Charset::latin9, "\xE9#"},
                                           GlyphCase{Charset::ascii, "e#"}));

}  // namespace
}  // namespace vornel::platform::terminal
