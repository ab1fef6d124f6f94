/*
 * Checks how the screen places text, wraps, scrolls, obeys control codes and sets colours, and
 * what it writes when output is redirected. Tests prepare the adapter, the old cell contents and
 * any redirection, call start() with a cursor position, perform screen operations, and then
 * compare the simulated cells, cursor, border or output. The screen's own column may be 81,
 * meaning that the row is full and its break is still pending; several tests depend on that delay.
 * Rows 1 to 24 form the text area, and row 25 is a status row that scrolling and clearing leave
 * alone.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include "support/error_of.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime_error.hpp"
#include "support/sim_program.hpp"

namespace vornel::console {

using base::Ending;
namespace err = base::err;

namespace {

using platform::Adapter;
using Colours = std::vector<std::optional<int>>;

// A console over the sim platform. Rows and columns are one-based here, as
// the screen counts them; the sim adapter counts from 0.
struct Console {
  // Start-up with the video BIOS cursor at row, column.
  void start(int row = 1, int column = 1) {
    // The adapter counts from 0 and in bytes, hence the subtraction and the casts.
    sim.sim.video.set_cursor(
        {static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(column - 1)});
    screen.read_screen_state();
    screen.test_console();
  }
  std::string row_text(int row) const { return sim.sim.video.row_text(row - 1); }
  std::uint8_t attribute_at(int row, int column) const {
    return sim.sim.video.attribute_at(row - 1, column - 1);
  }
  unsigned char char_at(int row, int column) {
    // Cells lie row after row, so the index is made from the screen's width: row 2, column 1 of 80
    // is cell 80.
    return platform::cell_char(
        sim.sim.video.cells()[static_cast<std::size_t>((row - 1) * screen.width() + (column - 1))]);
  }
  // Writes text straight into the cell memory of a row, as earlier output
  // would have left it.
  void put(int row, std::string_view text) {
    // Bypasses the screen, so neither its cursor nor its colour changes, and the text must fit in
    // the row to stay out of the next one.
    auto cells = sim.sim.video.cells();
    for (std::size_t i = 0; i < text.size(); ++i) {
      cells[static_cast<std::size_t>((row - 1) * screen.width()) + i] =
          platform::make_cell(static_cast<std::uint8_t>(text[i]), 0x07);
    }
  }
  void expect_cursor(int row, int column) const {
    EXPECT_EQ(screen.row(), row);
    EXPECT_EQ(screen.column(), column);
  }
  // Goes over the whole cell memory, status row included, so stray writes outside the expected
  // place are counted too.
  int non_blank_cells() {
    int n = 0;
    for (platform::Cell c : sim.sim.video.cells()) n += platform::cell_char(c) != ' ';
    return n;
  }

  testing::SimProgram sim;
  Screen& screen = sim.program.screen;
};

// A text whose first character stands out: "Axxx...".
std::string item(std::size_t length) {
  // Contains no blanks, so non_blank_cells() equals the length. The guard keeps an empty item from
  // being indexed.
  std::string text(length, 'x');
  if (length > 0) text[0] = 'A';
  return text;
}

using testing::error_of;

TEST(Screen, TextItemsFitTheRowOrStartOnTheNext) {
  struct Case {
    int column;
    std::size_t length;
    int start_row, start_column;  // where the item's first character lands
    int end_row, end_column;      // the cursor behind it
  };
  // An item fits if column + length - 1 is at most 80: 70 + 11 - 1 is 80, while 70 + 15 - 1 is 84
  // and moves to the next row. From column 1 there is nothing to gain by moving, so 100 characters
  // fill row 1 and put 20 on row 2. The 300 characters from column 5 start on row 2, fill three
  // rows and end behind column 60 of row 5.
  const Case cases[] = {
      {70, 15, 2, 1, 2, 16},   // does not fit: next row
      {70, 11, 1, 70, 1, 81},  // fills the row exactly
      {80, 1, 1, 80, 1, 81},   // fits in the last column
      {80, 2, 2, 1, 2, 3},     // does not
      {1, 80, 1, 1, 1, 81},    // a whole row
      {1, 100, 1, 1, 2, 21},   // from column 1 it wraps character by character
      {1, 300, 1, 1, 4, 61},   // so does a long one
      {5, 300, 2, 1, 5, 61},   // 256 or more, not in column 1: next row first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + ", length " + std::to_string(c.length));
    Console con;
    con.start(1, c.column);
    con.screen.show_text(item(c.length), Ending::none);
    EXPECT_EQ(con.char_at(c.start_row, c.start_column), 'A');
    EXPECT_EQ(con.non_blank_cells(), static_cast<int>(c.length));
    con.expect_cursor(c.end_row, c.end_column);
    // A full row leaves the hardware cursor on its last column.
    const int hardware_column = c.end_column > 80 ? 80 : c.end_column;
    EXPECT_EQ(con.sim.sim.video.cursor().row, c.end_row - 1);
    EXPECT_EQ(con.sim.sim.video.cursor().column, hardware_column - 1);
  }
}

TEST(Screen, EmptyTextWritesNothingAndNeedsNoRoom) {
  Console con;
  con.start(1, 80);
  con.screen.show_text("A", Ending::none);
  // The row is full at this point. Empty text must not carry out the pending break, so the column
  // stays 81.
  con.screen.show_text("", Ending::none);
  con.expect_cursor(1, 81);
  EXPECT_EQ(con.non_blank_cells(), 1);
}

TEST(Screen, NumberItemCountsItsTrailingBlank) {
  struct Case {
    int column;
    std::string row1, row2;
  };
  // The number 3 is shown as " 3 ", three columns wide. From column 78 it ends at 80; from 79 its
  // trailing blank would need column 81, so the whole item moves down.
  const Case cases[] = {
      {78, std::string(77, ' ') + " 3", ""},
      {79, "", " 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column));
    Console con;
    con.start(1, c.column);
    con.screen.show_number(3.0f, Ending::none);
    EXPECT_EQ(con.row_text(1), c.row1);
    EXPECT_EQ(con.row_text(2), c.row2);
  }
}

TEST(Screen, EmptyTextWithLineEndLeavesAnEmptyRow) {
  Console con;
  con.start();
  con.screen.show_text("first", Ending::line_end);
  con.screen.show_text("", Ending::line_end);
  con.screen.show_text("third", Ending::line_end);
  EXPECT_EQ(con.row_text(1), "first");
  EXPECT_EQ(con.row_text(2), "");
  EXPECT_EQ(con.row_text(3), "third");
  con.expect_cursor(4, 1);
}

TEST(Screen, FullRowThenLineEndGivesNoEmptyRow) {
  Console con;
  con.start();
  con.screen.show_text(std::string(80, 'x'), Ending::line_end);
  // The line end takes the place of the pending break and does not add to it, so the cursor is on
  // row 2 and not on row 3.
  con.expect_cursor(2, 1);
  EXPECT_EQ(con.sim.sim.video.cursor().row, 1);
  EXPECT_EQ(con.sim.sim.video.cursor().column, 0);
  con.screen.show_text("next", Ending::none);
  EXPECT_EQ(con.row_text(2), "next");
}

TEST(Screen, LineEndOnBottomRowScrollsTheTextAreaOnly) {
  Console con;
  con.put(1, "top");
  con.put(2, "second");
  con.put(25, "status");
  con.start(24, 1);
  con.screen.show_text("last", Ending::line_end);
  // Row 24 is the last text row, so a line end there can only be met by scrolling. The top row is
  // lost and the status row stays.
  EXPECT_EQ(con.sim.sim.video.scrolls(), 1);
  EXPECT_EQ(con.row_text(1), "second");
  EXPECT_EQ(con.row_text(23), "last");
  EXPECT_EQ(con.row_text(24), "");
  EXPECT_EQ(con.row_text(25), "status");
  con.expect_cursor(24, 1);
}

TEST(Screen, StartOnBottomRowScrollsAtTheFirstScreenOperation) {
  struct Case {
    std::function<void(Screen&)> operation;
    std::string row24;  // once "ok" has been shown behind it
  };
  // The last two operations write no text, yet they too must carry out the delayed scroll.
  const Case cases[] = {
      {[](Screen& s) { s.show_text("hi", Ending::none); }, "hiok"},
      {[](Screen& s) { s.place_cursor(24, 3); }, "  ok"},
      {[](Screen& s) { s.set_colour(Colours{14}); }, "ok"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    Console con;
    con.put(1, "a");
    con.put(2, "b");
    con.put(24, "c");
    con.put(25, "prompt");
    con.start(25, 1);
    // A start on row 25 is reported as row 24 at once, but the contents stay as they were until
    // the first operation.
    EXPECT_EQ(con.sim.sim.video.scrolls(), 0);
    con.expect_cursor(24, 1);
    cases[i].operation(con.screen);
    EXPECT_EQ(con.sim.sim.video.scrolls(), 1);
    con.screen.show_text("ok", Ending::none);
    // The delayed scroll happens once; later text must not repeat it.
    EXPECT_EQ(con.sim.sim.video.scrolls(), 1);
    EXPECT_EQ(con.row_text(1), "b");
    EXPECT_EQ(con.row_text(23), "c");
    EXPECT_EQ(con.row_text(24), cases[i].row24);
    EXPECT_EQ(con.row_text(25), "prompt");
  }
}

TEST(Screen, TabWritesBlanksToTheNextTabStop) {
  struct Case {
    int column, end_column;
  };
  // Tab stops are at 1, 9, 17 and so on up to 73. The one after that would be 81, so from column
  // 79 or 80 the blanks just fill the row and leave the break pending.
  const Case cases[] = {{1, 9}, {5, 9}, {8, 9}, {9, 17}, {79, 81}, {80, 81}};
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column));
    Console con;
    con.start(1, c.column);
    // Without a colour of their own the written blanks could not be told from cells that were
    // skipped.
    con.screen.set_colour(Colours{14});
    con.screen.show_text("\t", Ending::none);
    con.expect_cursor(1, c.end_column);
    // The blanks are written in the current colour, in every cell they cover.
    for (int col = 1; col <= 80; ++col) {
      const bool covered = col >= c.column && col < c.end_column;
      EXPECT_EQ(con.attribute_at(1, col), covered ? 0x0E : 0x07) << "column " << col;
    }
  }
}

TEST(Screen, TabWrapsLikeAnyBlank) {
  Console con;
  con.start();
  // The tab comes with the row full: its first blank goes to column 1 below.
  con.screen.show_text(std::string(80, 'y') + "\tX", Ending::none);
  EXPECT_EQ(con.row_text(2), "        X");
}

TEST(Screen, CursorControlCodesStayInTheTextArea) {
  struct Case {
    const char* name;
    char code;
    int row, column;          // before
    int end_row, end_column;  // after
  };
  // Left and right continue on the neighbouring row, but they stop in the top left and bottom
  // right corners. Up and down stop at the first and last text row. Line feed and return both go
  // to column 1 of the next row.
  const Case cases[] = {
      {"home", 0x0B, 5, 10, 1, 1},
      {"line feed", 0x0A, 5, 10, 6, 1},
      {"return", 0x0D, 5, 10, 6, 1},
      {"right", 0x1C, 5, 10, 5, 11},
      {"right from the last column", 0x1C, 5, 80, 6, 1},
      {"right at the bottom right", 0x1C, 24, 80, 24, 80},
      {"left", 0x1D, 5, 10, 5, 9},
      {"left from column 1", 0x1D, 5, 1, 4, 80},
      {"left at the top left", 0x1D, 1, 1, 1, 1},
      {"up", 0x1E, 5, 10, 4, 10},
      {"up on the top row", 0x1E, 1, 10, 1, 10},
      {"down", 0x1F, 5, 10, 6, 10},
      {"down on the bottom row", 0x1F, 24, 10, 24, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console con;
    con.start(c.row, c.column);
    con.screen.show_text(std::string(1, c.code), Ending::none);
    con.expect_cursor(c.end_row, c.end_column);
    EXPECT_EQ(con.non_blank_cells(), 0);
    // Moving right or down at the bottom must not scroll, unlike a line end there.
    EXPECT_EQ(con.sim.sim.video.scrolls(), 0);
  }
}

TEST(Screen, ClearBlanksTheTextAreaInTheFillColour) {
  Console con;
  for (int r = 1; r <= 25; ++r) con.put(r, "row");
  con.start(10, 5);
  con.screen.set_colour(Colours{14, 1});
  con.screen.show_text("\x0C", Ending::none);
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(con.row_text(r), "") << "row " << r;
    // 14 on 1 makes attribute 1Eh. Column 80 is checked because the fill has to reach the far end
    // of the row.
    EXPECT_EQ(con.attribute_at(r, 80), 0x1E) << "row " << r;
  }
  EXPECT_EQ(con.row_text(25), "row");
  con.expect_cursor(1, 1);
}

TEST(Screen, BellSoundsWithoutMovingTheCursor) {
  Console con;
  con.start();
  con.screen.show_text("a\ab", Ending::none);
  EXPECT_EQ(con.sim.sim.video.bells(), 1);
  // The bell takes no cell, so the letters stand side by side.
  EXPECT_EQ(con.row_text(1), "ab");
}

TEST(Screen, OtherControlCodesShowAsGlyphs) {
  Console con;
  con.start();
  // The length is given because the text contains a 00h, at which a plain literal would end. Six
  // codes take six cells; 08h does not step back and 00h is not dropped, as it would be in
  // redirected output.
  con.screen.show_text(std::string("a\x08\x01\x1B\x00z", 6), Ending::none);
  EXPECT_EQ(con.row_text(1), std::string("a\x08\x01\x1B\x00z", 6));
  con.expect_cursor(1, 7);
}

TEST(Screen, ForegroundAbove15Blinks) {
  Console con;
  con.start(3, 4);
  con.screen.set_colour(Colours{27});
  // 27 is 16 + 11: the 16 becomes the blink bit 80h and the 11 stays as 0Bh.
  EXPECT_EQ(con.screen.attribute(), 0x8B);
  con.expect_cursor(3, 4);
  EXPECT_EQ(con.non_blank_cells(), 0);
  con.screen.show_text("a", Ending::none);
  EXPECT_EQ(con.attribute_at(3, 4), 0x8B);
}

TEST(Screen, ColourOutOfRangeRaisesError5AndChangesNothing) {
  // Foreground runs from 0 to 31, background and border from 0 to 15, and an empty list is refused
  // as well. In the last list a valid background comes before a bad border, so the numbers must be
  // checked together before one of them is stored.
  const Colours bad[] = {{32}, {-1}, {}, {7, 16}, {7, -1}, {7, 1, 16}, {std::nullopt, 1, -1}};
  for (const Colours& colours : bad) {
    SCOPED_TRACE(::testing::PrintToString(colours));
    Console con;
    // The border can be observed only on a CGA.
    con.sim.sim.video.set_adapter(Adapter::cga);
    con.start();
    con.screen.set_colour(Colours{14, 1, 2});
    EXPECT_EQ(error_of([&] { con.screen.set_colour(colours); }), err::illegal_function_call);
    EXPECT_EQ(con.screen.attribute(), 0x1E);
    EXPECT_EQ(con.sim.sim.video.border(), 2);
    // The stored numbers are the earlier ones too.
    con.screen.set_colour(Colours{std::nullopt});
    EXPECT_EQ(con.screen.attribute(), 0x1E);
    EXPECT_EQ(con.sim.sim.video.border(), 2);
  }
}

TEST(Screen, ColourSettingKeepsAbsentNumbers) {
  struct Case {
    Adapter adapter;
    std::vector<Colours> settings;
    std::uint8_t attribute;
    std::uint8_t border;
  };
  // The attribute has three bits for the background, so 9 shows as 1 and 15 as 7; on a CGA the
  // fourth bit goes into the border, as 3 + 16 = 19. A number left off the end counts as absent,
  // just like nullopt. For 31 on 6, blink 80h, background 60h and foreground 0Fh add up to EFh.
  const Case cases[] = {
      {Adapter::vga, {{14, 1, 3}}, 0x1E, 0},  // no border outside a CGA
      {Adapter::cga, {{14, 1, 3}}, 0x1E, 3},
      {Adapter::cga, {{14, 9, 3}}, 0x1E, 19},  // background bit 3 adds 16 to the border
      {Adapter::cga, {{14, 15, 0}}, 0x7E, 16},
      {Adapter::cga, {{11}}, 0x0B, 0},  // the dialogue's settings: a black border
      {Adapter::cga, {{14, 1, 3}, {11}}, 0x1B, 3},
      {Adapter::cga, {{14, 1, 3}, {std::nullopt, 2}}, 0x2E, 3},
      {Adapter::cga, {{14, 1, 3}, {std::nullopt, std::nullopt, 5}}, 0x1E, 5},
      {Adapter::cga, {{31, 6}}, 0xEF, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    Console con;
    con.sim.sim.video.set_adapter(c.adapter);
    con.start();
    for (const Colours& s : c.settings) con.screen.set_colour(s);
    EXPECT_EQ(con.screen.attribute(), c.attribute);
    EXPECT_EQ(con.sim.sim.video.border(), c.border);
  }
}

TEST(Screen, MonochromeOutsideCgaKeepsOnlyReverseVideoBackground) {
  struct Case {
    std::vector<Colours> settings;
    std::uint8_t attribute;
  };
  // A background survives only if its low three bits are 7 and those of the foreground are 0. In
  // the last case 7 on 7 is reduced to 7 on 0 and stored that way, so the later foreground 0 gives
  // 00h and not reverse video.
  const Case cases[] = {
      {{{7, 1}}, 0x07},       // background dropped
      {{{0, 7}}, 0x70},       // reverse video kept
      {{{8, 15}}, 0x78},      // low three bits: foreground 0, background 7
      {{{1, 7}}, 0x01},       // foreground not 0 in its low bits
      {{{16, 7}}, 0xF0},      // blinking reverse video
      {{{7, 7}, {0}}, 0x00},  // the background was stored as 0
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    Console con;
    con.sim.sim.video.set_adapter(Adapter::vga);
    // Mode 7 is the monochrome mode; it must be set before start() reads the screen state.
    con.sim.sim.video.set_mode_for_start({7, 80});
    con.start();
    for (const Colours& s : cases[i].settings) con.screen.set_colour(s);
    EXPECT_EQ(con.screen.attribute(), cases[i].attribute);
  }
}

TEST(Screen, ColourAppliesToLaterCharactersAndScrolledInRows) {
  Console con;
  con.start(24, 1);
  con.screen.show_text("old", Ending::none);
  con.screen.set_colour(Colours{14, 1});
  con.screen.show_text("new", Ending::line_end);
  EXPECT_EQ(con.row_text(23), "oldnew");
  EXPECT_EQ(con.attribute_at(23, 1), 0x07);
  EXPECT_EQ(con.attribute_at(23, 4), 0x1E);
  // The row scrolled in takes the colour current at the time of the scroll, across its whole
  // width.
  EXPECT_EQ(con.attribute_at(24, 1), 0x1E);
  EXPECT_EQ(con.attribute_at(24, 80), 0x1E);
}

TEST(Screen, RedirectedOutputEndsLinesWithCrLf) {
  struct Case {
    std::string text;
    std::string output;
  };
  // A return or a line feed becomes the pair CR LF, 00h is dropped, and the other codes pass
  // unchanged, tab and bell included. The explicit lengths keep the 00h bytes inside the texts.
  const Case cases[] = {
      {"Hello", "Hello\r\n"},
      {"", "\r\n"},
      {std::string("a\0b", 3), "ab\r\n"},
      {"a\rb\nc", "a\r\nb\r\nc\r\n"},
      {"a\tb\ac\x1F", "a\tb\ac\x1F\r\n"},
      {std::string(100, 'x'), std::string(100, 'x') + "\r\n"},  // no wrapping
      // Past the first eight characters, and codes near those that act.
      {std::string("abcdefgh\rijklmnopq\0rstuvwx\nyz", 29),
       "abcdefgh\r\nijklmnopqrstuvwx\r\nyz\r\n"},
      {"\x0B\x0C\x0E\x80\x8A\x8D\xFF\x01\x09\x1A\x1B",
       "\x0B\x0C\x0E\x80\x8A\x8D\xFF\x01\x09\x1A\x1B\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    Console con;
    con.sim.sim.dos.redirect_output();
    con.start(5, 10);
    con.screen.show_text(c.text, Ending::line_end);
    EXPECT_EQ(con.sim.sim.dos.output(), c.output);
    EXPECT_EQ(con.sim.sim.dos.output_writes(), c.output.size());  // each character on its own
    // Nothing may leak to the screen: no cell, no bell and no sign of use.
    EXPECT_FALSE(con.screen.screen_used());
    EXPECT_EQ(con.non_blank_cells(), 0);
    EXPECT_EQ(con.sim.sim.video.bells(), 0);
  }
}

TEST(Screen, RedirectedOutputFitsItemsByTheOutputColumn) {
  struct Case {
    std::string first, second;
    std::string output;
  };
  const std::string x69(69, 'x');  // the output column is then 70
  // The fitting rule is the screen's, with a column counted from the output. At column 70, 15
  // characters would reach 84 and get a line break first, while 11 reach 80 and do not. After 100
  // characters the count is past 80, so even " 3 " starts a new line. The 300 characters start
  // anew because the column is 3 and not 1.
  const Case cases[] = {
      {x69, item(15), x69 + "\r\n" + item(15)},
      {x69, item(11), x69 + item(11)},
      {x69 + "x\n", item(15), x69 + "x\r\n" + item(15)},  // a LF inside restarts the count
      {"ab", std::string(300, 'y'), "ab\r\n" + std::string(300, 'y')},
      {std::string(100, 'x'), " 3 ", std::string(100, 'x') + "\r\n 3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first.size()) + " then " + std::to_string(c.second.size()));
    Console con;
    con.sim.sim.dos.redirect_output();
    con.start(1, 30);  // the screen cursor plays no part
    con.screen.show_text(c.first, Ending::none);
    con.screen.show_text(c.second, Ending::none);
    EXPECT_EQ(con.sim.sim.dos.output(), c.output);
  }
}

TEST(Screen, RedirectedOutputRecordsColourWithoutWritingIt) {
  Console con;
  con.sim.sim.dos.redirect_output();
  con.sim.sim.video.set_adapter(Adapter::cga);
  con.start();
  con.screen.set_colour(Colours{14, 9, 3});
  // The attribute is worked out as on the screen, with background 9 reduced to 1, but no colour
  // bytes appear in the output.
  EXPECT_EQ(con.screen.attribute(), 0x1E);
  con.screen.show_text("a", Ending::line_end);
  EXPECT_EQ(con.sim.sim.dos.output(), "a\r\n");
  EXPECT_FALSE(con.screen.screen_used());
}

TEST(Screen, ClosingReportIsOneRow) {
  // The same three items go to both destinations. The blanks around the 3 come from the number
  // itself, so the texts have none there, and the 28 columns in total fit in one row.
  const auto report = [](Screen& s) {
    s.show_text("** MESSAGE SENT TO NODE", Ending::none);
    s.show_number(3.0f, Ending::none);
    s.show_text("**", Ending::line_end);
  };
  Console on_screen;
  on_screen.start(9, 1);
  report(on_screen.screen);
  EXPECT_EQ(on_screen.row_text(9), "** MESSAGE SENT TO NODE 3 **");
  on_screen.expect_cursor(10, 1);

  Console redirected;
  redirected.sim.sim.dos.redirect_output();
  redirected.start();
  report(redirected.screen);
  EXPECT_EQ(redirected.sim.sim.dos.output(), "** MESSAGE SENT TO NODE 3 **\r\n");
}

}  // namespace
}  // namespace vornel::console
