// Signals from outside that the program does not ask for: those that end a
// process end it, with the terminal given back first; one that was ignored
// when the program started stays ignored.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "dialogue_screen.hpp"
#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

class EndingSignals : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignals, EndTheProcessWithTheTerminalGivenBack) {
  Installation install;
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return term.row_of("> Hel") >= 0; })) << term.screen();

  term.send_signal(GetParam());
  EXPECT_EQ(term.wait_for_exit(), 128 + GetParam());
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
  EXPECT_TRUE(term.pen_is_default());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor().col, 0);
}

INSTANTIATE_TEST_SUITE_P(Outside, EndingSignals, ::testing::Values(SIGUSR1, SIGALRM, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// As under nohup: the hang-up signal passes the program by, and the paging
// goes on.
TEST(IgnoredSignals, AHangUpIgnoredAtStartStaysIgnored) {
  Installation install;
  PtyTerminal term(24, 80);
  term.ignore_at_start(SIGHUP);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.send_signal(SIGHUP);
  term.type("Hi\r");
  EXPECT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hi\r\n");
}

}  // namespace
}  // namespace vornel_pty
