// The questions of the command line answered in a terminal: the text alone,
// the terminal's mode as it was, nothing else sent.

#include <gtest/gtest.h>

#include <string>

#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

class CommandLine : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandLine, IsAnsweredWithoutTouchingTheTerminal) {
  Installation install;
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  term.give_arguments({GetParam()});
  term.start(install.work());
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  EXPECT_NE(term.row_of("vornel"), -1) << term.screen();
  EXPECT_EQ(term.escapes_from_program(), 0u);
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
  EXPECT_FALSE(std::filesystem::exists(install.work() / "NODES" / "PAGE.003"));
}

INSTANTIATE_TEST_SUITE_P(Terminal, CommandLine, ::testing::Values("--help", "--version"),
                         [](const auto& info) { return std::string(info.param).substr(2); });

}  // namespace
}  // namespace vornel_pty
