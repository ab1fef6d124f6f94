// The line editor at the message prompt, driven by the key sequences that an
// xterm sends: after each key, the line as the terminal shows it behind the
// prompt and where the terminal's cursor stands; at the end, the page file.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

using namespace xterm;

constexpr int kColumns = 80;
constexpr std::string_view kNodePrompt = "Enter node # to page: ";
constexpr std::string_view kPrompt = "> ";
// The rows from the prompt on that a line of up to 255 characters can use.
constexpr int kLineRows = 4;
constexpr int kAnyShape = -1;
constexpr int kOverwrite = VTERM_PROP_CURSORSHAPE_UNDERLINE;
constexpr int kInsert = VTERM_PROP_CURSORSHAPE_BLOCK;

std::string times(int n, std::string_view keys) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}

// Keys and texts sent one after the other.
template <typename... Parts>
std::string join(const Parts&... parts) {
  std::string all;
  (all.append(std::string_view(parts)), ...);
  return all;
}

// Keys sent in one write, then the line that the terminal shows behind the
// prompt, the editing cursor's index in it and the cursor's shape.
struct Step {
  std::string keys;
  std::string line;
  std::size_t index;
  int shape = kAnyShape;
};

class LineEditing : public ::testing::Test {
 protected:
  LineEditing() : term(24, kColumns) {}

  // Starts the program and answers the node prompt with 3; `type_ahead` is
  // sent in the same write, so it is all waiting when the message prompt
  // comes.
  void open_message_prompt(std::string_view type_ahead = "",
                           std::string_view term_entry = "TERM=xterm-256color") {
    term.start(install.work(), {}, "C.UTF-8", term_entry);
    ASSERT_TRUE(term.settle([&] {
      return term.row_of(kNodePrompt) >= 0 &&
             term.cursor().col == static_cast<int>(kNodePrompt.size());
    })) << term.screen();
    term.type(join("3\r", type_ahead));
    ASSERT_TRUE(term.settle([&] { return term.row_of("Enter a blank line to abort.") >= 0; }))
        << term.screen();
    prompt_row = term.row_of("Enter a blank line to abort.") + 1;
  }

  // Where the terminal shows the cursor when it stands on index `index`.
  VTermPos place_of(std::size_t index) const {
    const int cell = static_cast<int>(kPrompt.size() + index);
    return {prompt_row + cell / kColumns, cell % kColumns};
  }

  std::vector<std::string> line_rows() const {
    std::vector<std::string> rows;
    for (int r = prompt_row; r < prompt_row + kLineRows; ++r) rows.push_back(term.row_text(r));
    return rows;
  }

  // The prompt and `line`, wrapped at the right edge, with nothing behind.
  static std::vector<std::string> rows_of(const std::string& line) {
    const std::string shown = join(kPrompt, line);
    std::vector<std::string> rows;
    for (std::size_t at = 0; rows.size() < kLineRows; at += kColumns) {
      std::string row = at < shown.size() ? shown.substr(at, kColumns) : "";
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }

  // Waits until the terminal shows `line` with the cursor visible on index
  // `index` (in the given shape).
  ::testing::AssertionResult shows(const std::string& line, std::size_t index,
                                   int shape = kAnyShape) {
    const std::vector<std::string> want = rows_of(line);
    const VTermPos at = place_of(index);
    const auto there = [&] {
      return line_rows() == want && term.cursor().row == at.row && term.cursor().col == at.col &&
             term.cursor_visible() && (shape == kAnyShape || term.cursor_shape() == shape);
    };
    if (term.settle(there, 5s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "want the line \"" << line << "\" with the cursor at row " << at.row << " column "
           << at.col << " shape " << shape << ";\nthe cursor is at row " << term.cursor().row
           << " column " << term.cursor().col << " shape " << term.cursor_shape()
           << (term.cursor_visible() ? "" : " hidden") << ", the screen:\n"
           << term.screen();
  }

  void run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1) + ": keys " +
                   ::testing::PrintToString(steps[i].keys));
      term.type(steps[i].keys);
      ASSERT_TRUE(shows(steps[i].line, steps[i].index, steps[i].shape));
    }
  }

  // Enter sends the line whole, wherever the cursor is.
  void expect_sent(const std::string& line) {
    term.type(kEnter);
    ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
    EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: " + line + "\r\n");
  }

  Installation install;
  PtyTerminal term;
  int prompt_row = -1;
};

TEST_F(LineEditing, CursorKeysMoveAlongTheLine) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  ASSERT_TRUE(shows("", 0, kOverwrite));
  ASSERT_NO_FATAL_FAILURE(run({
      {"hello world", "hello world", 11, kOverwrite},
      {std::string(kLeft), "hello world", 10},
      {times(3, kLeft), "hello world", 7},
      {std::string(kHome), "hello world", 0},
      // Left at the start does nothing.
      {join(kLeft, kRight), "hello world", 1},
      {std::string(kEnd), "hello world", 11},
      // Right at the end types a blank.
      {std::string(kRight), "hello world ", 12},
      {"!", "hello world !", 13},
      {join(kHome, "H"), "Hello world !", 1},
  }));
  expect_sent("Hello world !");
}

TEST_F(LineEditing, InsTurnsInsertModeOnUntilTheCursorMoves) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  ASSERT_NO_FATAL_FAILURE(run({
      {"abcdef", "abcdef", 6, kOverwrite},
      {join(kHome, times(2, kRight)), "abcdef", 2, kOverwrite},
      {"X", "abXdef", 3, kOverwrite},
      {std::string(kIns), "abXdef", 3, kInsert},
      {"YZ", "abXYZdef", 5, kInsert},
      {std::string(kLeft), "abXYZdef", 4, kOverwrite},
      {"Q", "abXYQdef", 5, kOverwrite},
      // A second Ins turns it off again.
      {join(kIns, kIns, "R"), "abXYQRef", 6, kOverwrite},
      {join(kIns, kEnd, "!"), "abXYQRef!", 9, kOverwrite},
  }));
  expect_sent("abXYQRef!");
}

TEST_F(LineEditing, DelBackspaceAndTab) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  const std::string tail = "llo orl";
  const std::string tabbed =
      "llo" + std::string(5, ' ') + " orl" + std::string(9, ' ') + "x" + std::string(7, ' ');
  ASSERT_NO_FATAL_FAILURE(run({
      {"hello world", "hello world", 11},
      {join(kHome, kDel), "ello world", 0},
      // At the start Backspace takes the character under the cursor.
      {std::string(kBackspace), "llo world", 0},
      // Del at the end does nothing; the Backspace behind it takes the l.
      {join(kEnd, kDel, kBackspace), "llo worl", 8},
      {join(times(3, kLeft), kBackspace), tail, 4},
      // Tab fills up to the next multiple of 8 from the start of the line.
      {join(kEnd, kTab), tail + " ", 8},
      {std::string(kTab), tail + std::string(9, ' '), 16},
      {join("x", kTab), tail + std::string(9, ' ') + "x" + std::string(7, ' '), 24},
      {join(kHome, times(3, kRight), kIns, kTab), tabbed, 8, kInsert},
  }));
  // The blanks at the end stay in the message.
  expect_sent(tabbed);
}

TEST_F(LineEditing, EscErasesTheLineWithoutATrace) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  std::string two_rows;
  for (int i = 0; i < 90; ++i) two_rows += static_cast<char>('a' + i % 26);
  ASSERT_NO_FATAL_FAILURE(run({
      {two_rows, two_rows, 90},
      {times(50, kLeft), two_rows, 40},
      // Esc with nothing behind it: the next keys are sent only once the
      // line is seen erased, well after the wait for a sequence.
      {std::string(kEsc), "", 0},
      {"new", "new", 3},
  }));
  expect_sent("new");
}

TEST_F(LineEditing, CtrlArrowsMoveByWords) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  const std::string line = "one two,  three";
  ASSERT_NO_FATAL_FAILURE(run({
      {line, line, 15},
      {std::string(kCtrlLeft), line, 10},
      {std::string(kCtrlLeft), line, 4},
      {join(kCtrlLeft, kCtrlLeft), line, 0},
      {std::string(kCtrlRight), line, 4},
      // From inside a word: to the next word, or back to this one's start.
      {join(kRight, kCtrlRight), line, 10},
      {join(times(2, kRight), kCtrlLeft), line, 10},
      {join(kCtrlRight, kCtrlRight), line, 15},
  }));
  expect_sent(line);
}

TEST_F(LineEditing, ALineOverTwoRowsIsEditedAcrossTheRowBreak) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('0' + i % 10);
  // Index 78 is the first column of the second row.
  const std::string inserted = line.substr(0, 77) + "X" + line.substr(77);
  ASSERT_NO_FATAL_FAILURE(run({
      {line, line, 100},
      {times(22, kLeft), line, 78},
      {std::string(kLeft), line, 77},  // the last column of the first row
      {std::string(kRight), line, 78},
      // The character before the break moves onto the second row.
      {join(kLeft, kIns, "X"), inserted, 78, kInsert},
      {std::string(kHome), inserted, 0},
      {std::string(kEnd), inserted, 101},
  }));
  expect_sent(inserted);
}

// 300 characters typed ahead: the editor takes them in batches of 16 while
// more keys are waiting, and refuses whole every batch that would make the
// line longer than 255. The 15 batches of 240 characters fit; batches 16 to
// 18 would each give 256 and are refused, each with one bell; the last 12
// characters, put in once no key is waiting, give 252.
//
// The characters are sent behind the node entry in the same write, so they
// are all in the terminal's input queue long before the message prompt comes
// up. Sent while the editor waits at the prompt, they could come to it in
// more than one read, and a pause between reads would end a batch early.
TEST_F(LineEditing, APasteTypedAheadGoesInByBatchesOfSixteen) {
  std::string paste;
  for (int i = 0; i < 300; ++i) paste += static_cast<char>('a' + i / 16);
  ASSERT_NO_FATAL_FAILURE(open_message_prompt(paste));
  // Batches a to o, then the short batch of s.
  const std::string taken = paste.substr(0, 240) + std::string(12, 's');
  ASSERT_TRUE(shows(taken, 252));
  EXPECT_EQ(term.bells_from_program(), 3u);
  expect_sent(taken);
}

TEST_F(LineEditing, UpRingsTheBellAndF1IsSilent) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  ASSERT_TRUE(shows("", 0));
  const std::size_t bells = term.bells_from_program();
  // The character behind each key shows when the key has been taken.
  ASSERT_NO_FATAL_FAILURE(run({{join(kF1, "x"), "x", 1}}));
  EXPECT_EQ(term.bells_from_program(), bells);
  ASSERT_NO_FATAL_FAILURE(run({{join(kUp, "y"), "xy", 2}}));
  EXPECT_EQ(term.bells_from_program(), bells + 1);
  expect_sent("xy");
}

// In keypad-transmit mode st sends CSI 3 ~, CSI 2 ~ and CSI 1 ; 5 F for Del,
// Ins and Ctrl-End, and every terminal the SS3 forms of the arrows, Home and
// End, and of the keypad.
TEST_F(LineEditing, KeypadTransmitKeysEditTheLine) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt("", "TERM=st-256color"));
  ASSERT_NO_FATAL_FAILURE(run({
      {"hello world", "hello world", 11, kOverwrite},
      {times(3, "\x1bOD"), "hello world", 8},
      {"\x1b[3~", "hello wold", 8},
      {"\x1b[2~r", "hello world", 9, kInsert},
      {"\x1bOH", "hello world", 0, kOverwrite},
      {times(5, "\x1bOC"), "hello world", 5},
      {"\x1b[1;5F", "hello", 5},
      {join("\x1bOq", "\x1bOk", "\x1bOy"), "hello1+9", 8},
      {join(times(2, "\x1bOD"), "\x1bOF"), "hello1+9", 8},
  }));
  // Keypad Enter takes the line.
  term.type("\x1bOM");
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: hello1+9\r\n");
}

// rxvt's Shift-F1 is CSI 23 ~, which other terminals send for F11.
TEST_F(LineEditing, ShiftF1OfRxvtRingsTheBell) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt("", "TERM=rxvt-unicode-256color"));
  ASSERT_TRUE(shows("", 0));
  const std::size_t bells = term.bells_from_program();
  ASSERT_NO_FATAL_FAILURE(run({{"\x1b[23~x", "x", 1}}));
  EXPECT_EQ(term.bells_from_program(), bells + 1);
  expect_sent("x");
}

TEST_F(LineEditing, CsiTwentyThreeElsewhereIsASilentF11) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  ASSERT_TRUE(shows("", 0));
  const std::size_t bells = term.bells_from_program();
  ASSERT_NO_FATAL_FAILURE(run({{"\x1b[23~x", "x", 1}}));
  EXPECT_EQ(term.bells_from_program(), bells);
  expect_sent("x");
}

// Ctrl-C as the terminal sends it (03h in raw mode) ends the run at the
// message prompt: "*Break*" directly behind the typed text, the key prompt,
// and no page file.
TEST_F(LineEditing, CtrlCAtTheMessagePromptBreaksTheRun) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt());
  ASSERT_NO_FATAL_FAILURE(run({{"Hel", "Hel", 3}}));
  term.type("\x03");
  ASSERT_TRUE(term.settle([&] { return term.row_of("Hit any key to return to system") >= 0; }))
      << term.screen();
  EXPECT_EQ(term.row_text(prompt_row), "> Hel*Break*");
  EXPECT_EQ(term.row_of("Hit any key to return to system"), prompt_row + 1);
  term.type("x");
  EXPECT_EQ(term.wait_for_exit(), 1);  // no message was sent
  EXPECT_FALSE(std::filesystem::exists(install.work() / "NODES/PAGE.003"));
}

}  // namespace
}  // namespace vornel_pty
