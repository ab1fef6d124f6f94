// The program in a pseudo-terminal whose TERM says it cannot place the
// cursor: the paging goes as plain text, without a single escape sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

// The parameter is the whole environment entry for TERM. "TERM=dumb" names a terminal, "TERM="
// sets the variable to nothing, and "" leaves it out, since start adds no entry for an empty
// string.
class PlainTerminals : public ::testing::TestWithParam<const char*> {};

TEST_P(PlainTerminals, GetAPagingAsPlainText) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output("$ ls\r\nnotes.txt\r\n$ vornel\r\n");
  const termios mode_before = term.mode();
  term.start(install.work(), {}, "C.UTF-8", GetParam());
  // Waits on the cursor and not on text, because row_text drops the blank that ends a prompt:
  // column 22 is the 21 characters of the node prompt and that blank.
  const auto waits_at = [&term](int row, int column) {
    return term.settle([&] { return term.cursor().row == row && term.cursor().col == column; });
  };

  ASSERT_TRUE(waits_at(6, 22)) << term.screen();
  EXPECT_EQ(term.row_text(6), "Enter node # to page:");
  term.type("3\r");
  ASSERT_TRUE(waits_at(9, 2)) << term.screen();
  // A message that runs onto a second row, its last character taken back.
  term.type(std::string(70, 'a') + std::string(20, 'b'));
  // After "> " the 90 characters fill columns 2 to 79 of row 9 with 70 a's and 8 b's; the other 12
  // b's leave the cursor at column 12 of row 10.
  ASSERT_TRUE(waits_at(10, 12)) << term.screen();
  term.type("\x7f");
  ASSERT_TRUE(waits_at(10, 11)) << term.screen();
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0);

  const std::vector<std::string> rows = {"$ ls",
                                         "notes.txt",
                                         "$ vornel",
                                         "",
                                         "Vornel Version 1.1 by Oxbarrow",
                                         "",
                                         "Enter node # to page: 3",
                                         "Enter your one line message up to 60 characters.",
                                         "Enter a blank line to abort.",
                                         "> " + std::string(70, 'a') + std::string(8, 'b'),
                                         std::string(11, 'b'),
                                         "",
                                         "** MESSAGE SENT TO NODE 3 **",
                                         ""};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(term.row_text(static_cast<int>(r)), rows[r]) << term.screen();
  }
  EXPECT_EQ(term.cursor().row, 13);
  EXPECT_EQ(term.cursor().col, 0);
  EXPECT_EQ(term.escapes_from_program(), 0u);
  // Keeps the zero above from passing merely because the program wrote nothing.
  EXPECT_GT(term.bytes_from_program(), 0u);
  // The terminal's mode is given back too.
  EXPECT_EQ(term.mode().c_iflag, mode_before.c_iflag);
  EXPECT_EQ(term.mode().c_oflag, mode_before.c_oflag);
  EXPECT_EQ(term.mode().c_lflag, mode_before.c_lflag);
  // 90 characters typed less the one taken back leaves 70 + 19; the break between the two rows is
  // not part of the message.
  EXPECT_EQ(install.read("NODES/PAGE.003"),
            "The Sysop says: " + std::string(70, 'a') + std::string(19, 'b') + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Monitor, PlainTerminals, ::testing::Values("TERM=dumb", "TERM=", ""),
                         [](const auto& info) {
                           // Made a std::string because == on the const char* parameter would
                           // compare addresses. The words returned become part of the test names,
                           // which may not hold "=" or be empty.
                           const std::string entry = info.param;
                           return entry == "TERM=dumb" ? std::string("Dumb")
                                  : entry.empty()      ? std::string("Unset")
                                                       : std::string("Empty");
                         });

}  // namespace
}  // namespace vornel_pty
