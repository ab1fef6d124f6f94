// The program in a pseudo-terminal, as a terminal of any colours shows it:
// the PC screen is one block in the PC's colours (black set as black, never
// left to the terminal's default background), nothing is painted beyond its
// width, the cursor takes the colour of the text under it, and the block is
// drawn whole again after a resize and after a stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue_screen.hpp"
#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

// What the shell showed before the program: its cursor ends on row 3, the
// program's first row.
constexpr std::string_view kShellOutput = "$ ls\r\nnotes.txt\r\n$ vornel\r\n";
constexpr int kShellRows = 3;
constexpr int kScreenWidth = 80;

constexpr std::string_view kNodePrompt = "Enter node # to page: ";
constexpr std::string_view kCursorColour = "\x1b]12;";
constexpr std::string_view kCursorColourReset = "\x1b]112\x1b\\";

// The terminal's own cursor colour was given back after the last one set.
bool cursor_colour_given_back(const std::string& output) {
  const std::size_t reset = output.rfind(kCursorColourReset);
  return reset != std::string::npos && output.find(kCursorColour, reset) == std::string::npos;
}

std::vector<int> backgrounds(const PtyTerminal& term, int row) {
  std::vector<int> colours;
  for (int c = 0; c < term.columns(); ++c) colours.push_back(term.background(row, c));
  return colours;
}

// Every cell of the screen's width on black (the terminal's colour 0, not
// its default), and beyond it the terminal's default background with
// nothing on it.
void expect_painted(const PtyTerminal& term, int row) {
  SCOPED_TRACE("row " + std::to_string(row) + "\n" + term.screen());
  const int width = std::min(kScreenWidth, term.columns());
  std::vector<int> want(static_cast<std::size_t>(term.columns()), kDefaultColour);
  std::fill_n(want.begin(), width, kBlack);
  EXPECT_EQ(backgrounds(term, row), want);
  EXPECT_LE(term.row_text(row).size(), static_cast<std::size_t>(width));
}

// The row as the program never touched it: the terminal's default
// background everywhere.
void expect_untouched(const PtyTerminal& term, int row) {
  SCOPED_TRACE("row " + std::to_string(row) + "\n" + term.screen());
  EXPECT_EQ(backgrounds(term, row), std::vector<int>(term.columns(), kDefaultColour));
}

// Ways through the dialogue to its end, and the last row each shows.
struct Way {
  const char* name;
  bool config;       // the configuration file is there
  const char* keys;  // typed once the node prompt or the key prompt shows
  const char* last_row;
  int status;
};

void PrintTo(const Way& w, std::ostream* os) {
  *os << w.name;
}

class Ways : public ::testing::TestWithParam<Way> {};

// On a terminal wider than the screen, with the shell's text beyond column
// 80 on the rows the program comes to: each row from the program's first to
// its last is the screen's 80 columns in the PC's colours, blank rows and
// the blanks between words too, and the shell's text beyond them is gone.
// The rows above are the shell's, and the row left for the shell's prompt
// is in the terminal's colours again.
TEST_P(Ways, PaintEveryCellOfTheProgramsRowsAndNothingBeyondTheScreen) {
  const Way& run = GetParam();
  Installation install;
  if (!run.config) std::filesystem::remove(install.work() / "oxvrnl.cfg");
  PtyTerminal term(30, 100);
  term.shell_output(kShellOutput);
  for (int r = kShellRows; r < 16; ++r) {
    term.shell_output("\x1b[" + std::to_string(r + 1) + ";85Hshell text");
  }
  term.shell_output("\x1b[4;1H");
  term.start(install.work());
  ASSERT_TRUE(term.settle([&] {
    return term.row_of(kNodePrompt) >= 0 || term.row_of("Hit any key") >= 0;
  })) << term.screen();
  term.type(run.keys);
  ASSERT_EQ(term.wait_for_exit(), run.status);

  const int last = term.row_of(run.last_row);
  ASSERT_GT(last, kShellRows) << term.screen();
  for (int r = 0; r < kShellRows; ++r) expect_untouched(term, r);
  for (int r = kShellRows; r <= last; ++r) expect_painted(term, r);
  EXPECT_EQ(term.cursor().row, last + 1);
  for (int r = last + 1; r < term.rows(); ++r) expect_untouched(term, r);
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, Ways,
    ::testing::Values(Way{"Paging", true, "3\rHello\r", "** MESSAGE SENT TO NODE 3 **", 0},
                      Way{"Aborted", true, "3\r\r", "** NO MESSAGE SENT **", 1},
                      Way{"Error", false, "x", "Hit any key", 53}),
    [](const auto& info) { return std::string(info.param.name); });

// A shell prompt that left no line end: the program starts right of it, and
// the prompt's text stays as the shell wrote it, in the terminal's colours.
TEST(StartRow, KeepsTheShellsTextLeftOfTheStart) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output("$ ls\r\nnotes.txt\r\nno newline> ");
  term.start(install.work());
  ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; })) << term.screen();
  term.type("3\rHello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(term.row_text(2), "no newline>") << term.screen();
  for (int c = 0; c < 11; ++c) EXPECT_EQ(term.background(2, c), kDefaultColour) << c;
  EXPECT_EQ(term.background(2, 12), kBlack);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
}

// The colours that the cursor is set to (OSC 12), in order.
std::vector<std::string> cursor_colours(std::string_view output) {
  std::vector<std::string> colours;
  for (auto at = output.find(kCursorColour); at != std::string_view::npos;
       at = output.find(kCursorColour, at + 1)) {
    colours.emplace_back(output.substr(at + kCursorColour.size(), 7));
  }
  return colours;
}

// The cursor is drawn in the foreground of the cell it stands on, as on the
// PC: light grey on the blanks behind the message, light blue on a typed
// character. Its colour is sent only when it changes, and the terminal's own
// is given back at the end.
TEST(CursorColour, IsTheColourOfTheCellUnderIt) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output(kShellOutput);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  EXPECT_EQ(cursor_colours(term.output_from_program()), std::vector<std::string>{"#aaaaaa"});

  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 5; })) << term.screen();
  term.type(xterm::kLeft);
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 4; })) << term.screen();
  term.type(xterm::kEnd);
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 5; })) << term.screen();
  EXPECT_EQ(cursor_colours(term.output_from_program()),
            (std::vector<std::string>{"#aaaaaa", "#5555ff", "#aaaaaa"}));

  term.type("lo\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(cursor_colours(term.output_from_program()).size(), 3u);
  EXPECT_TRUE(cursor_colour_given_back(term.output_from_program()));
}

struct Kind {
  const char* term_entry;
  bool colours_cursor;
};

void PrintTo(const Kind& k, std::ostream* os) {
  *os << k.term_entry;
}

class TerminalKinds : public ::testing::TestWithParam<Kind> {};

// The Linux console takes no OSC sequence; it gets none, and keeps its own
// cursor colour.
TEST_P(TerminalKinds, SetTheCursorsColourWhereTheTerminalTakesIt) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work(), {}, "C.UTF-8", GetParam().term_entry);
  ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; })) << term.screen();
  term.type("3\rHello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  const std::string& output = term.output_from_program();
  EXPECT_EQ(output.find("\x1b]") != std::string::npos, GetParam().colours_cursor);
  EXPECT_EQ(cursor_colour_given_back(output), GetParam().colours_cursor);
}

INSTANTIATE_TEST_SUITE_P(Monitor, TerminalKinds,
                         ::testing::Values(Kind{"TERM=xterm-256color", true},
                                           Kind{"TERM=linux", false}),
                         [](const auto& info) {
                           return std::string(info.param.colours_cursor ? "Xterm" : "Linux");
                         });

// The emulator's rows from `first` down overwritten with text that the
// program never wrote, as a terminal's reflow of its rows leaves it; its
// cursor stays where it was.
void scramble_rows(PtyTerminal& term, int first) {
  term.shell_output(
      "\x1b"
      "7");
  for (int r = std::max(first, 0); r < term.rows(); ++r) {
    term.shell_output("\x1b[" + std::to_string(r + 1) + "H" +
                      std::string(static_cast<std::size_t>(term.columns()), '#'));
  }
  term.shell_output(
      "\x1b"
      "8");
}

// After each resize, whatever the terminal made of the rows is replaced:
// every row of the program's that is on the terminal drawn again whole, the
// blank ones too, and nothing left below them.
TEST(Resize, PaintsTheProgramsRowsAgainOverWhatTheTerminalLeft) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output(kShellOutput);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, "Hel", true); })) << term.screen();

  for (const auto& [rows, columns] : {std::pair{20, 50}, std::pair{24, 100}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    const int first = term.cursor().row - 6;
    scramble_rows(term, first);
    term.resize(rows, columns);
    ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, "Hel", true); })) << term.screen();
    const int prompt = term.cursor().row;
    for (int r = std::max(prompt - 6, 0); r <= prompt; ++r) expect_painted(term, r);
    for (int r = prompt + 1; r < term.rows(); ++r) expect_untouched(term, r);
  }
  term.type("lo\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
}

// A window so short that the terminal pushed the dialogue's upper rows away
// and keeps its cursor on its top row when it grows again (as st and the
// emulator here do): the dialogue comes back whole from the top row down,
// banner first.
TEST(Resize, BringsBackRowsThatAShortWindowPushedAway) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, "Hel", true); })) << term.screen();
  term.resize(2, 80);
  ASSERT_TRUE(term.settle([&] { return term.row_text(term.cursor().row) == "> Hel"; }))
      << term.screen();
  term.resize(24, 80);
  ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, "Hel", true); })) << term.screen();
  EXPECT_EQ(term.row_text(1), "Vornel Version 1.1 by Oxbarrow") << term.screen();
  for (int r = 0; r <= term.cursor().row; ++r) expect_painted(term, r);
  term.type("lo\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
}

// Stopped and continued: the shell's rows stay as the shell wrote them, and
// the program's come again below them from the first, the blank row before
// the banner too. The cursor's colour is given back for the stop and set
// again after it.
TEST(StopAndContinue, BringsBackTheProgramsRowsFromTheFirst) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output(kShellOutput);
  term.start(install.work(), {}, "C.UTF-8", "TERM=xterm-256color", Session::job);
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, "Hel", true); })) << term.screen();

  term.send_signal(SIGTSTP);
  ASSERT_TRUE(term.settle([&] { return term.program_stopped(); })) << term.screen();
  EXPECT_TRUE(cursor_colour_given_back(term.output_from_program()));
  const std::size_t before_continue = term.output_from_program().size();

  term.shell_output("[1]+  Stopped                 vornel\r\n$ fg\r\n");
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.settle([&] {
    return !term.program_stopped() && shows_dialogue(term, "Hel", true);
  })) << term.screen();
  const int shell = term.row_of("$ fg");
  EXPECT_EQ(term.cursor().row, shell + 7) << term.screen();
  expect_untouched(term, shell - 1);
  expect_untouched(term, shell);
  for (int r = shell + 1; r <= shell + 7; ++r) expect_painted(term, r);
  EXPECT_EQ(cursor_colours(term.output_from_program().substr(before_continue)),
            std::vector<std::string>{"#aaaaaa"});
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
}

}  // namespace
}  // namespace vornel_pty
