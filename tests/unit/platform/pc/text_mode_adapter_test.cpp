/*
 * Drives a text-mode adapter through cursor moves, scrolls, teletype output and mode requests, and
 * compares the cells, the cursor and the hook calls that result. Watched gives the tests plain
 * text to compare: rows go in through the teletype, come back from the cells, and the hooks add to
 * one list of events. Each table case builds a fresh Watched, so neither screen nor events carry
 * over. Settling overrides the first-use hook instead, to show when it runs and that its size and
 * cursor take effect before the operation that set it off.
 */
#include "platform/pc/text_mode_adapter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornel::platform::pc {
namespace {

// An adapter that notes its hooks; around a scroll it notes the first
// character of the top row, to tell the memory before the move from after.
class Watched : public TextModeAdapter {
 public:
  using TextModeAdapter::TextModeAdapter;

  std::string row_text(int row) {
    std::string text;
    for (int c = 0; c < mode().columns; ++c) {
      text +=
          static_cast<char>(cell_char(cells()[static_cast<std::size_t>(row * mode().columns + c)]));
    }
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and the row reads as "". Leading blanks stay.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // Writes a text at the top left of each row.
  void fill_rows(const std::vector<std::string>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // The teletype does not return to column 0 by itself between texts. A text longer than the
      // row would run on into the next one, and on the bottom row would scroll and add events of
      // its own.
      set_cursor({static_cast<std::uint8_t>(r), 0});
      for (char ch : rows[r]) teletype(static_cast<std::uint8_t>(ch));
    }
  }

  // In the order of the calls, and never cleared.
  std::vector<std::string> events;

 private:
  void on_about_to_scroll(int top, int bottom) override { note("about", top, bottom); }
  void on_scrolled(int top, int bottom) override { note("scrolled", top, bottom); }
  void on_bell() override { events.push_back("bell"); }
  void note(const std::string& what, int top, int bottom) {
    // The index of the row's first cell: row 1 of a 40-column screen starts at cell 40.
    const auto first = static_cast<char>(
        cell_char(screen().cells[static_cast<std::size_t>(top * screen().mode.columns)]));
    events.push_back(what + " " + std::to_string(top) + "-" + std::to_string(bottom) + " " + first);
  }
};

TEST(TextModeAdapter, CursorOffTheScreenStopsAtTheLastRowOrColumn) {
  struct Case {
    CursorPosition at;
    CursorPosition kept;
  };
  // Row and column are limited each on its own: on 5 rows of 40, {5, 7} keeps its column and
  // becomes {4, 7}.
  const Case cases[] = {
      {{3, 7}, {3, 7}},   {{4, 39}, {4, 39}},    {{5, 7}, {4, 7}},
      {{3, 40}, {3, 39}}, {{255, 255}, {4, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.row) + "," + std::to_string(c.at.column));
    Watched video(40, 5);
    video.set_cursor(c.at);
    EXPECT_EQ(video.cursor().row, c.kept.row);
    EXPECT_EQ(video.cursor().column, c.kept.column);
  }
}

// Rows top..bottom move up by one, the freed row blank in the fill
// attribute; the hooks see the range as it is carried out.
TEST(TextModeAdapter, ScrollUpMovesTheRowsOfARangeOnTheScreen) {
  struct Case {
    std::uint8_t top;
    std::uint8_t bottom;
    std::vector<std::string> rows;
    int blank_row;  // -1: none
    std::vector<std::string> events;
  };
  // A bottom past the screen is cut to the last row, so 1..200 is told to the hooks as 1-4. A top
  // past the screen is not: 5..9 moves nothing and calls no hook, as does the reversed 3..2. In
  // "scrolled 4-4  " the second space is the blank now in the freed row.
  const Case cases[] = {
      {0, 4, {"b", "c", "d", "e", ""}, 4, {"about 0-4 a", "scrolled 0-4 b"}},
      {1, 3, {"a", "c", "d", "", "e"}, 3, {"about 1-3 b", "scrolled 1-3 c"}},
      {1, 200, {"a", "c", "d", "e", ""}, 4, {"about 1-4 b", "scrolled 1-4 c"}},
      {4, 4, {"a", "b", "c", "d", ""}, 4, {"about 4-4 e", "scrolled 4-4  "}},
      {3, 2, {"a", "b", "c", "d", "e"}, -1, {}},
      {5, 9, {"a", "b", "c", "d", "e"}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.top) + ".." + std::to_string(c.bottom));
    Watched video(40, 5);
    video.fill_rows({"a", "b", "c", "d", "e"});
    video.scroll_up(c.top, c.bottom, 0x1E);
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(video.row_text(r), c.rows[static_cast<std::size_t>(r)]) << "row " << r;
      // Column 39 was never written by fill_rows, so it shows that the fill attribute reaches the
      // right edge of the freed row and no other row. With blank_row -1 every row must keep 0x07.
      const Cell last_cell = video.cells()[static_cast<std::size_t>(r * 40 + 39)];
      EXPECT_EQ(cell_attribute(last_cell), r == c.blank_row ? 0x1E : 0x07) << "row " << r;
    }
    EXPECT_EQ(video.events, c.events);
  }
}

TEST(TextModeAdapter, TeletypeMovesAsATeletypeAndScrollsAtTheBottom) {
  struct Case {
    const char* name;
    CursorPosition from;
    std::string text;
    CursorPosition to;
    std::vector<std::string> rows;
    std::vector<std::string> events;
  };
  // Stands for the untouched columns 0 to 37: "xyz" from column 38 puts x and y in 38 and 39, and
  // z at column 0 of the next row. On the bottom row the scroll carries "xy" up to row 1.
  const std::string edge(38, ' ');
  const Case cases[] = {
      {"wrap at the right edge", {0, 38}, "xyz", {1, 1}, {edge + "xy", "z", ""}, {}},
      {"wrap on the bottom row",
       {2, 38},
       "xyz",
       {2, 1},
       {"", edge + "xy", "z"},
       {"about 0-2  ", "scrolled 0-2  "}},
      {"line feed on the bottom row",
       {2, 5},
       "\n",
       {2, 5},
       {"", "", ""},
       {"about 0-2  ", "scrolled 0-2  "}},
      {"line feed above it", {1, 5}, "\n", {2, 5}, {"", "", ""}, {}},
      {"carriage return", {1, 5}, "\r", {1, 0}, {"", "", ""}, {}},
      {"backspace", {1, 5}, "\b\b", {1, 3}, {"", "", ""}, {}},
      {"backspace at the left edge", {1, 0}, "\b", {1, 0}, {"", "", ""}, {}},
      {"bell", {1, 5}, "\a", {1, 5}, {"", "", ""}, {"bell"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watched video(40, 3);
    video.set_cursor(c.from);
    for (char ch : c.text) video.teletype(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(video.cursor().row, c.to.row);
    EXPECT_EQ(video.cursor().column, c.to.column);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(video.row_text(r), c.rows[static_cast<std::size_t>(r)]) << "row " << r;
    }
    EXPECT_EQ(video.events, c.events);
  }
}

// The screen keeps its width: a mode request only clears it and puts the
// cursor home, in the colour text mode of that width.
TEST(TextModeAdapter, SetModeClearsTheScreenAndHomesTheCursor) {
  struct Case {
    std::uint8_t columns;
    std::uint8_t requested;
    VideoMode mode;
  };
  const Case cases[] = {{80, 3, {3, 80}}, {80, 1, {3, 80}}, {40, 3, {1, 40}}, {40, 7, {1, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns, mode " + std::to_string(c.requested));
    Watched video(c.columns, 25);
    video.fill_rows({"some", "text"});
    // Leaves the bottom row in attribute 0x4F, so that a clear which reset only the characters
    // would fail below.
    video.scroll_up(0, 24, 0x4F);
    video.set_cursor({12, 30});
    video.set_mode(c.requested);
    EXPECT_EQ(video.mode().mode, c.mode.mode);
    EXPECT_EQ(video.mode().columns, c.mode.columns);
    EXPECT_EQ(video.rows(), 25);
    ASSERT_EQ(video.cells().size(), std::size_t{25} * c.columns);
    // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000.
    for (Cell cell : video.cells()) ASSERT_EQ(cell, make_cell(' ', 0x07));
    EXPECT_EQ(video.cursor().row, 0);
    EXPECT_EQ(video.cursor().column, 0);
  }
}

// An adapter that takes its size only when it is first used, as one shown
// on a terminal does.
class Settling : public TextModeAdapter {
 public:
  Settling() : TextModeAdapter(80, 25) {}
  int first_uses = 0;

 private:
  void on_first_use() override {
    // The set_cursor below is an operation made inside the hook; the count shows that it does not
    // set off the hook again.
    ++first_uses;
    start_in({1, 40}, 43);
    set_cursor({42, 0});
  }
};

TEST(TextModeAdapter, FirstUseComesBeforeTheFirstOperationAndOnlyOnce) {
  Settling video;
  // Construction alone leaves the size unsettled.
  EXPECT_EQ(video.first_uses, 0);
  video.teletype('x');
  EXPECT_EQ(video.first_uses, 1);
  EXPECT_EQ(video.rows(), 43);
  EXPECT_EQ(video.mode().columns, 40);
  EXPECT_EQ(video.cursor().row, 42);
  EXPECT_EQ(video.cursor().column, 1);
  // Row 42, column 0 of the new size: the hook had placed the cursor before the character was
  // written.
  EXPECT_EQ(cell_char(video.cells()[42 * 40]), 'x');
  // The reads above must not run the hook again either.
  EXPECT_EQ(video.first_uses, 1);
}

}  // namespace
}  // namespace vornel::platform::pc
