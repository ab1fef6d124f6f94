// The program in a pseudo-terminal: what a user's terminal shows after each
// step of a paging, in terminals of several sizes, and the terminal as the
// program leaves it.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

// What the shell showed before the program: its cursor ends on row 3.
constexpr std::string_view kShellOutput = "$ ls\r\nnotes.txt\r\n$ vornel\r\n";
const std::vector<std::string> kShellRows = {"$ ls", "notes.txt", "$ vornel"};

// The node prompt and the message prompt, where the cursor waits behind them.
constexpr std::string_view kNodePrompt = "Enter node # to page: ";
constexpr int kNodePromptEnd = 22;
constexpr int kMessagePromptEnd = 2;

struct Row {
  std::string text;
  int colour = kDefaultColour;  // of every character of the text
};

// The rows of a paging of node 3 with the message Hello, from the row the
// program starts on (which it leaves as it was) to the closing report.
std::vector<Row> paging_rows(int width) {
  const std::string instruction = "Enter your one line message up to 60 characters.";
  std::vector<Row> rows = {{""},
                           {"Vornel Version 1.1 by Oxbarrow", kBrightCyan},
                           {""},
                           {"Enter node # to page: 3", kBrightYellow}};
  for (std::size_t at = 0; at < instruction.size(); at += static_cast<std::size_t>(width)) {
    rows.push_back({instruction.substr(at, static_cast<std::size_t>(width)), kBrightRed});
  }
  rows.push_back({"Enter a blank line to abort.", kBrightRed});
  rows.push_back({"> Hello", kBrightBlue});
  rows.push_back({""});
  rows.push_back({"** MESSAGE SENT TO NODE 3 **", kBrightYellow});
  return rows;
}

// The row's text, and every character of it in its colour on black.
void expect_row(const PtyTerminal& term, int row, const Row& want) {
  SCOPED_TRACE("row " + std::to_string(row) + "\n" + term.screen());
  EXPECT_EQ(term.row_text(row), want.text);
  std::vector<int> foregrounds;
  std::vector<int> backgrounds;
  for (int c = 0; c < static_cast<int>(want.text.size()); ++c) {
    foregrounds.push_back(term.foreground(row, c));
    backgrounds.push_back(term.background(row, c));
  }
  EXPECT_EQ(foregrounds, std::vector<int>(want.text.size(), want.colour));
  EXPECT_EQ(backgrounds, std::vector<int>(want.text.size(), kBlack));
}

void expect_rows(const PtyTerminal& term, int first, const std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    expect_row(term, first + static_cast<int>(i), rows[i]);
}

void expect_cursor(const PtyTerminal& term, int row, int column) {
  EXPECT_EQ(term.cursor().row, row);
  EXPECT_EQ(term.cursor().col, column);
}

// The terminal as the shell gets it back: its mode, ordinary colours, the
// cursor visible in its own shape at the start of the row below `last_row`.
void expect_given_back(const PtyTerminal& term, const termios& mode_before, int last_row) {
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
  EXPECT_TRUE(term.pen_is_default());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  expect_cursor(term, last_row + 1, 0);
}

// The lowest row that shows anything.
int last_written_row(const PtyTerminal& term) {
  for (int r = term.rows() - 1; r >= 0; --r) {
    if (!term.row_text(r).empty()) return r;
  }
  return -1;
}

class Paging : public ::testing::Test {
 protected:
  Paging() : term(24, 80) {}

  bool waits_behind(std::string_view text, int column) {
    return term.settle([&] {
      const int row = term.row_of(text);
      return row >= 0 && term.cursor().row == row && term.cursor().col == column;
    });
  }

  // Starts the program below the shell's output and pages node 3, up to the
  // message prompt.
  void reach_message_prompt(std::string_view lang = "C.UTF-8") {
    term.shell_output(kShellOutput);
    term.start(install.work(), {}, lang);
    ASSERT_TRUE(waits_behind(kNodePrompt, kNodePromptEnd));
    term.type("3\r");
    ASSERT_TRUE(waits_behind("> ", kMessagePromptEnd));
  }

  Installation install;
  PtyTerminal term;
};

TEST_F(Paging, EachStepShowsItsRowsInTheirColours) {
  term.shell_output(kShellOutput);
  const termios mode_before = term.mode();
  term.start(install.work());
  const auto rows = paging_rows(80);

  ASSERT_TRUE(waits_behind(kNodePrompt, kNodePromptEnd)) << term.screen();
  for (int r = 0; r < 3; ++r) EXPECT_EQ(term.row_text(r), kShellRows[r]);
  expect_rows(term, 3, {rows[0], rows[1], rows[2], {"Enter node # to page:", kBrightYellow}});
  expect_cursor(term, 6, kNodePromptEnd);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);

  term.type("3\r");
  ASSERT_TRUE(waits_behind("> ", kMessagePromptEnd));
  expect_rows(term, 6, {rows[3], rows[4], rows[5], {">", kBrightBlue}});
  expect_cursor(term, 9, kMessagePromptEnd);
  EXPECT_TRUE(term.cursor_visible());

  term.type("Hello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(term.row_text(r), kShellRows[r]);
  expect_rows(term, 3, rows);
  expect_given_back(term, mode_before, 11);
  EXPECT_TRUE(term.scrollback().empty());
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
}

TEST_F(Paging, ALongMessageWrapsOntoTheNextRow) {
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt());

  const std::string message = std::string(70, 'a') + std::string(20, 'b');
  term.type(message);
  ASSERT_TRUE(term.settle([&] { return term.cursor().row == 10 && term.cursor().col == 12; }));
  expect_row(term, 9, {"> " + std::string(70, 'a') + std::string(8, 'b'), kBrightBlue});
  expect_row(term, 10, {std::string(12, 'b'), kBrightBlue});

  // Backspace at the end takes the last character off the screen.
  term.type("\x7f");
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 11; }));
  expect_row(term, 10, {std::string(11, 'b'), kBrightBlue});
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  expect_row(term, 12, {"** MESSAGE SENT TO NODE 3 **", kBrightYellow});
}

TEST_F(Paging, CodePageCharactersShowAsTheirGlyphs) {
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt());
  term.type("\xc3\xa9\xe2\x96\x91\xc2\xbd");  // é ░ ½, typed as UTF-8
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 5; }));
  EXPECT_EQ(term.row_text(9), "> \xc3\xa9\xe2\x96\x91\xc2\xbd");
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: \x82\xb0\xab\r\n");
}

TEST_F(Paging, WithoutAUtf8LocaleGlyphsBecomeAsciiLookAlikes) {
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt("C"));
  term.type("\xc3\xa9\xe2\x96\x91");
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 4; }));
  EXPECT_EQ(term.row_text(9), "> e#");
}

TEST_F(Paging, AtTheBottomTheTextAreaScrollsAndHistoryGoesIntoTheScrollback) {
  std::vector<std::string> shell_rows;
  for (int i = 1; i <= 22; ++i) {
    shell_rows.push_back("line " + std::to_string(i));
    term.shell_output(shell_rows.back() + "\r\n");
  }
  term.start(install.work());

  // The dialogue goes on at the bottom of the text area; the screen's bottom
  // row stays blank below it.
  ASSERT_TRUE(waits_behind(kNodePrompt, kNodePromptEnd));
  expect_cursor(term, 22, kNodePromptEnd);
  expect_row(term, 21, {""});
  expect_row(term, 20, {"Vornel Version 1.1 by Oxbarrow", kBrightCyan});
  EXPECT_EQ(term.row_text(23), "");

  term.type("3\r");
  ASSERT_TRUE(waits_behind("> ", kMessagePromptEnd));
  expect_cursor(term, 22, kMessagePromptEnd);
  term.type("Hello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);

  const auto rows = paging_rows(80);
  const int first = 22 - static_cast<int>(rows.size());
  expect_rows(term, first, rows);
  EXPECT_EQ(term.row_text(23), "");
  expect_cursor(term, 22, 0);
  // Every shell row is still there once, in order: in the scrollback, then
  // on the screen above the dialogue.
  std::vector<std::string> history = term.scrollback();
  for (int r = 0; r < first; ++r) history.push_back(term.row_text(r));
  EXPECT_EQ(history, shell_rows);
}

// On a terminal taller than the screen, the screen's rows first move down the
// terminal as the text scrolls; the terminal scrolls once they reach its
// bottom.
TEST(Monitor, OnATallerTerminalNoRowIsLostOrRepeated) {
  Installation install;
  PtyTerminal term(30, 100);
  term.shell_output(kShellOutput);
  term.start(install.work());
  std::vector<std::string> shown = kShellRows;
  for (const char* row : {"", "Vornel Version 1.1 by Oxbarrow", ""}) shown.push_back(row);
  const auto rejections = [&term] {
    std::vector<std::string> rows = term.scrollback();
    for (int r = 0; r < term.rows(); ++r) rows.push_back(term.row_text(r));
    return std::count(rows.begin(), rows.end(), "Node out of range");
  };
  ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; }));
  for (int i = 0; i < 11; ++i) {
    term.type("9\r");
    ASSERT_TRUE(term.settle([&] { return rejections() == i + 1; })) << term.screen();
    shown.push_back("Enter node # to page: 9");
    shown.push_back("Node out of range");
  }
  term.type("3\rHello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  const auto rows = paging_rows(80);
  for (auto row = rows.begin() + 3; row != rows.end(); ++row) shown.push_back(row->text);
  std::vector<std::string> history = term.scrollback();
  for (int r = 0; r < 28; ++r) history.push_back(term.row_text(r));
  EXPECT_EQ(history, shown);
  expect_cursor(term, 28, 0);
  EXPECT_EQ(term.row_text(29), "");
}

// Terminal sizes, with the program started below the shell's first rows or
// on the terminal's last row but one.
struct Size {
  int rows;
  int columns;
  bool at_bottom;
};

void PrintTo(const Size& s, std::ostream* os) {
  *os << s.columns << "x" << s.rows << (s.at_bottom ? " at the bottom" : "");
}

class TerminalSizes : public ::testing::TestWithParam<Size> {};

TEST_P(TerminalSizes, ShowTheWholePaging) {
  const Size size = GetParam();
  Installation install;
  PtyTerminal term(size.rows, size.columns);
  std::vector<std::string> shell_rows = kShellRows;
  term.shell_output(kShellOutput);
  for (int i = 4; size.at_bottom && i <= size.rows - 2; ++i) {
    shell_rows.push_back("line " + std::to_string(i));
    term.shell_output(shell_rows.back() + "\r\n");
  }
  term.start(install.work());
  ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; }));
  term.type("3\r");
  ASSERT_TRUE(term.settle([&] { return term.row_of("> ") >= 0; }));
  term.type("Hello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);

  const auto rows = paging_rows(size.columns < 80 ? 40 : 80);
  const int first = size.at_bottom ? size.rows - 2 - static_cast<int>(rows.size()) : 3;
  expect_rows(term, first, rows);
  expect_cursor(term, first + static_cast<int>(rows.size()), 0);
  std::vector<std::string> history = term.scrollback();
  for (int r = 0; r < first; ++r) history.push_back(term.row_text(r));
  EXPECT_EQ(history, shell_rows);
  for (int r = first + static_cast<int>(rows.size()); r < size.rows; ++r) {
    EXPECT_EQ(term.row_text(r), "") << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Monitor, TerminalSizes,
                         ::testing::Values(Size{24, 80, false}, Size{24, 80, true},
                                           Size{25, 80, false}, Size{25, 80, true},
                                           Size{30, 100, false}, Size{30, 100, true},
                                           Size{50, 132, false}, Size{50, 132, true},
                                           Size{20, 60, false}, Size{20, 60, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows) +
                                  (info.param.at_bottom ? "AtBottom" : "Fresh");
                         });

// Ways the program ends, each after the node prompt has been shown.
struct Ending {
  const char* name;
  bool config;                        // the configuration file is there
  void (*finish)(PtyTerminal& term);  // what makes the program end
  int status;                         // as wait_for_exit gives it
};

void PrintTo(const Ending& e, std::ostream* os) {
  *os << e.name;
}

class Endings : public ::testing::TestWithParam<Ending> {};

TEST_P(Endings, GiveTheTerminalBack) {
  Installation install;
  if (!GetParam().config) std::filesystem::remove(install.work() / "oxvrnl.cfg");
  PtyTerminal term(24, 80);
  term.shell_output(kShellOutput);
  const termios mode_before = term.mode();
  term.start(install.work());
  GetParam().finish(term);
  EXPECT_EQ(term.wait_for_exit(), GetParam().status);
  expect_given_back(term, mode_before, last_written_row(term));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(term.row_text(r), kShellRows[r]);
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, Endings,
    ::testing::Values(
        Ending{"Normal", true,
               [](PtyTerminal& term) {
                 ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; }));
                 term.type("3\r\r");
               },
               1},  // no message sent
        Ending{"Error", false,
               [](PtyTerminal& term) {
                 ASSERT_TRUE(term.settle([&] { return term.row_of("Hit any key") >= 0; }));
                 term.type("x");
               },
               53},  // File not found
        Ending{"Terminated", true,
               [](PtyTerminal& term) {
                 ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; }));
                 term.type("3\rHel");
                 ASSERT_TRUE(term.settle([&] { return term.row_of("> Hel") >= 0; }));
                 term.send_signal(SIGTERM);
               },
               128 + SIGTERM},
        Ending{"HungUp", true,
               [](PtyTerminal& term) {
                 ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; }));
                 term.send_signal(SIGHUP);
               },
               128 + SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Monitor, ARunWithBothHandlesRedirectedLeavesTheTerminalAlone) {
  Installation install;
  install.write("input.txt", "3\rHello\r");
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  term.start(install.work(), {install.work() / "input.txt", install.work() / "output.txt"});
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(term.bytes_from_program(), 0u);
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
  EXPECT_NE(install.read("output.txt").find("** MESSAGE SENT TO NODE 3 **"), std::string::npos);
}

}  // namespace
}  // namespace vornel_pty
