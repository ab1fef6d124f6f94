// The locale's character set at the message prompt: what the terminal sends
// from 80h on is read in it, and the glyphs are written in it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

constexpr std::string_view kPrompt = "> ";

class CharacterSets : public ::testing::Test {
 protected:
  CharacterSets() : term(24, 80) {}

  // Starts the program under the locale `lang`, answers the node prompt
  // with 3 and waits at the message prompt.
  void open_message_prompt(std::string_view lang) {
    term.start(install.work(), {}, lang);
    ASSERT_TRUE(term.settle([&] { return term.row_of("Enter node # to page: ") >= 0; }))
        << term.screen();
    term.type("3\r");
    ASSERT_TRUE(term.settle([&] { return term.row_of("Enter a blank line to abort.") >= 0; }))
        << term.screen();
    prompt_row = term.row_of("Enter a blank line to abort.") + 1;
  }

  // Waits until the cursor stands behind `count` characters of the message.
  ::testing::AssertionResult typed(int count) {
    const int column = static_cast<int>(kPrompt.size()) + count;
    if (term.settle([&] { return term.cursor().row == prompt_row && term.cursor().col == column; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cursor is not at column " << column << ":\n"
                                         << term.screen();
  }

  Installation install;
  PtyTerminal term;
  int prompt_row = -1;
};

// An xterm without UTF-8 sends é as E9h and ½ as BDh.
TEST_F(CharacterSets, LatinOneBytesUnderTheCLocaleReachThePageAsPcBytes) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt("C"));
  term.type("\xe9\xbd");
  ASSERT_TRUE(typed(2));
  // Shown as the ASCII stand-ins.
  EXPECT_EQ(term.row_text(prompt_row), "> e?");
  // UTF-8 is still read where the bytes form it.
  term.type("\xc3\xa9\r");
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: \x82\xab\x82\r\n");
}

TEST_F(CharacterSets, ALatinOneTerminalGetsAndSendsLatinOneBytes) {
  ASSERT_NO_FATAL_FAILURE(open_message_prompt("de_DE.ISO-8859-1"));
  // The emulator reads UTF-8, and cannot show them: the bytes the program
  // wrote tell.
  term.type("\xe9\xbd");
  ASSERT_TRUE(term.settle([&] {
    return term.output_from_program().find("\xe9\xbd") != std::string::npos;
  })) << ::testing::PrintToString(term.output_from_program());
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: \x82\xab\r\n");
  // Nothing was written as UTF-8, and no byte from 80h but those two.
  for (const char c : term.output_from_program()) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte < 0x80 || byte == 0xE9 || byte == 0xBD) << static_cast<int>(byte);
  }
}

}  // namespace
}  // namespace vornel_pty
