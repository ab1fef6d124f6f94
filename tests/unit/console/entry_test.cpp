/*
 * Runs prompted entry and line entry on a program with simulated keyboard, video and DOS, then
 * checks the stored text, the rows shown, and the cursor or error left behind. A test builds a
 * Console, sets up redirection if it needs it, calls start(), queues its keys and only then runs
 * the entry, which reads until a line is accepted. Keys that run out end the call with a break
 * error, so a test that expects success must queue an acceptable line. The last test checks the
 * length limit on joined texts and borrows only failure_of() from Console.
 */
#include "console/entry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime_error.hpp"
#include "base/text.hpp"
#include "support/sim_program.hpp"

namespace vornel::console {

using base::ErrorKind;
using base::join;
using base::RuntimeError;
using base::Text;
namespace err = base::err;

namespace {

constexpr const char* kNodePrompt = "Enter node # to page: ";

// A program whose console has started with the cursor in the top left
// corner; the keys of a test are typed at the sim keyboard.
struct Console {
  // The cursor is set first because read_screen_state() takes the starting position from the
  // adapter.
  void start() {
    sim.sim.video.set_cursor({0, 0});
    sim.program.screen.read_screen_state();
    sim.program.screen.test_console();
  }
  std::string row_text(int row) const { return sim.sim.video.row_text(row - 1); }
  // Compares whole rows, so a message sharing its row with a prompt or an answer would not be
  // counted.
  int rows_reading(std::string_view text) const {
    int n = 0;
    for (int r = 1; r <= 25; ++r) n += row_text(r) == text;
    return n;
  }
  // Prompted entry of one text field; the kind of error that ended it, if
  // one did (the break when the typed keys run out).
  std::optional<RuntimeError> enter_node(Text& node) {
    Text* const targets[] = {&node};
    return failure_of([&] { sim.program.entry.prompted_entry(kNodePrompt, targets); });
  }
  // Only RuntimeError becomes a result. Another exception type passes through and fails the test,
  // and nullopt means the operation returned normally.
  static std::optional<RuntimeError> failure_of(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const RuntimeError& e) {
      return e;
    }
    return std::nullopt;
  }

  testing::SimProgram sim;
  Screen& screen = sim.program.screen;
};

TEST(PromptedEntry, NodePromptTakesOneTextField) {
  struct Case {
    std::string typed;
    std::string node;
    int refusals;
  };
  // Blanks around a field are dropped unless quotes enclose them, and a quoted comma does not
  // split. Text behind a closing quote or a second field, even an empty one, refuses the line: in
  // the last case "1,", ",1" and "\"2\"," are refused in turn before 6 is taken, giving 3.
  const Case cases[] = {
      {"\r", "", 0},
      {"   \r", "", 0},
      {"3\r", "3", 0},
      {"1,2\r3\r", "3", 1},
      {"\"1,2\"\r", "1,2", 0},
      {"  7  \r", "7", 0},
      {"\"7\"x\r5\r", "5", 1},
      {"\"7\"  \r", "7", 0},
      {"\" 7 \"\r", " 7 ", 0},
      {",\r4\r", "4", 1},
      {"1,\r,1\r\"2\",\r6\r", "6", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    Console kb;
    kb.start();
    kb.sim.sim.keyboard.type(c.typed);
    // The old value shows that an empty answer is stored as empty text and does not keep what was
    // there.
    Text node = "old";
    EXPECT_FALSE(kb.enter_node(node).has_value());
    EXPECT_EQ(node, c.node);
    EXPECT_EQ(kb.rows_reading("Redo from start"), c.refusals);
  }
}

TEST(PromptedEntry, RefusedLineIsAnsweredBelowAnEmptyRow) {
  Console kb;
  kb.start();
  // Colour 14 gives attribute 0Eh, which tells the prompt's cells from the default 07h.
  kb.screen.set_colour(std::vector<std::optional<int>>{14});
  kb.sim.sim.keyboard.type("1,2\r3\r");
  Text node;
  EXPECT_FALSE(kb.enter_node(node).has_value());
  EXPECT_EQ(kb.row_text(1), "Enter node # to page: 1,2");
  EXPECT_EQ(kb.row_text(2), "");
  EXPECT_EQ(kb.row_text(3), "Redo from start");
  EXPECT_EQ(kb.row_text(4), "Enter node # to page: 3");
  EXPECT_EQ(kb.row_text(5), "");
  // attribute_at() counts rows from 0, so its row 3 is the one row_text() calls 4.
  EXPECT_EQ(kb.sim.sim.video.attribute_at(3, 0), 0x0E);  // the prompt again, in its colour
  EXPECT_EQ(kb.screen.row(), 5);
  EXPECT_EQ(kb.screen.column(), 1);
  EXPECT_EQ(node, "3");
}

TEST(PromptedEntry, RefusalLeavesTheTargetAsItWas) {
  for (const std::string earlier : {"", "9"}) {
    SCOPED_TRACE(earlier);
    Console kb;
    kb.start();
    kb.sim.sim.keyboard.type("1,2\r");  // then the keys run out: the break
    Text node = earlier;
    const auto failure = kb.enter_node(node);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, ErrorKind::brk);
    EXPECT_EQ(node, earlier);
    // The refusal proves that the line was examined before the break, so the unchanged target is
    // not merely the result of reading nothing.
    EXPECT_EQ(kb.rows_reading("Redo from start"), 1);
  }
}

TEST(PromptedEntry, FieldsGoToTheirTargetsInOrder) {
  struct Case {
    std::string typed;
    std::string first, second;
    int refusals;
  };
  // The number of targets fixes the number of fields: with two, one field is too few and three are
  // too many. In the first case the blank after the comma is skipped and the quotes keep "b,c"
  // together.
  const Case cases[] = {
      {"a, \"b,c\"\r", "a", "b,c", 0},
      {"a\rx,y\r", "x", "y", 1},      // a comma is wanted between the fields
      {"a,b,c\rx,y\r", "x", "y", 1},  // and the end of the line after the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    Console kb;
    kb.start();
    kb.sim.sim.keyboard.type(c.typed);
    Text first, second;
    Text* const targets[] = {&first, &second};
    EXPECT_FALSE(Console::failure_of([&] {
                   kb.sim.program.entry.prompted_entry("? ", targets);
                 }).has_value());
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(kb.rows_reading("Redo from start"), c.refusals);
  }
}

TEST(PromptedEntry, EndOfRedirectedInputPassesThrough) {
  Console kb;
  // Empty input ends at the first read, which gives the numbered error where an exhausted keyboard
  // gives the break.
  kb.sim.sim.dos.redirect_input("");
  kb.start();
  Text node = "old";
  const auto failure = kb.enter_node(node);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, ErrorKind::numbered);
  EXPECT_EQ(failure->number, err::input_past_end);
  EXPECT_EQ(node, "old");
}

TEST(LineEntry, MessageIsTakenExactlyAsTyped) {
  struct Case {
    std::string typed;
    std::string message;
    bool empty;
  };
  const Case cases[] = {
      {"  Hi, \"you\" , there  \r", "  Hi, \"you\" , there  ", false},
      {"1,2\r", "1,2", false},
      {"\r", "", true},
      {" \r", " ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    Console kb;
    kb.start();
    kb.sim.sim.keyboard.type(c.typed);
    Text message = "old";
    kb.sim.program.entry.line_entry("> ", message);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(message.empty(), c.empty);
    const std::string shown = "> " + c.message;
    // row_text() returns a row without its trailing blanks, so the expected text is trimmed too: a
    // message of one blank shows as ">". The prompt's ">" guarantees that find_last_not_of() finds
    // something.
    EXPECT_EQ(kb.row_text(1), shown.substr(0, shown.find_last_not_of(' ') + 1));
    EXPECT_EQ(kb.row_text(2), "");  // never "Redo from start"
    EXPECT_EQ(kb.screen.row(), 2);
    EXPECT_EQ(kb.screen.column(), 1);
  }
}

TEST(LineEntry, RedirectedOutputGetsTheLineEndAndSoDoesTheScreen) {
  Console kb;
  kb.sim.sim.dos.redirect_output();
  kb.start();
  // Both lines are queued at once; the first entry must stop at its own return and leave "cd" for
  // the second.
  kb.sim.sim.keyboard.type("ab\rcd\r");
  Text first, second;
  kb.sim.program.entry.line_entry("> ", first);
  kb.sim.program.entry.line_entry("> ", second);
  // The prompts go only to the output, which is why the rows checked below hold the answers
  // without "> ".
  EXPECT_EQ(kb.sim.sim.dos.output(), "> ab\r\n> cd\r\n");
  // The echo shows on the screen, one row for each entry.
  EXPECT_EQ(kb.row_text(1), "ab");
  EXPECT_EQ(kb.row_text(2), "cd");
  EXPECT_EQ(kb.screen.row(), 3);
  EXPECT_EQ(kb.screen.column(), 1);
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(second, "cd");
}

TEST(LineEntry, FullyRedirectedEntryLeavesTheScreenAlone) {
  Console kb;
  kb.sim.sim.dos.redirect_input("ab\r");
  kb.sim.sim.dos.redirect_output();
  kb.start();
  Text message;
  kb.sim.program.entry.line_entry("> ", message);
  EXPECT_EQ(message, "ab");
  EXPECT_EQ(kb.sim.sim.dos.output(), "> ab\r\n");
  EXPECT_FALSE(kb.screen.screen_used());
  EXPECT_EQ(kb.row_text(1), "");
}

TEST(Texts, JoinUpTo32767Characters) {
  struct Case {
    std::size_t first, second;
    bool fits;
  };
  // The limit applies to the sum: 20000 + 12767 is exactly 32767 and fits, while one character
  // more raises the error. Each part alone stays within the limit, so the refusal comes from
  // joining.
  const Case cases[] = {
      {0, 0, true},      {32767, 0, true},      {0, 32767, true},      {20000, 12767, true},
      {32767, 1, false}, {20000, 12768, false}, {32767, 32767, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
    const std::string first(c.first, 'a');
    const std::string second(c.second, 'b');
    Text joined;
    const auto failure = Console::failure_of([&] { joined = join(first, second); });
    if (c.fits) {
      EXPECT_FALSE(failure.has_value());
      EXPECT_EQ(joined, first + second);
    } else {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->number, err::illegal_function_call);
    }
  }
}

}  // namespace
}  // namespace vornel::console
