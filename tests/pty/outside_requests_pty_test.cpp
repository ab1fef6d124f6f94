// The program in a pseudo-terminal asked from outside, in the middle of the
// dialogue: stopped and continued, resized, hung up, ended while it reads.
// After each, what the terminal shows and how the program ends.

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

constexpr std::string_view kShellOutput = "$ ls\r\nnotes.txt\r\n$ vornel\r\n";

class StopAndContinue : public ::testing::TestWithParam<const char*> {};

// A stop from outside in the middle of the message: the terminal is the
// shell's while the program is stopped; when it goes on, its rows come
// again below what the shell wrote, and the typing goes on.
TEST_P(StopAndContinue, GiveTheTerminalBackAndComeBackBelowTheShell) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output(kShellOutput);
  const termios mode_before = term.mode();
  term.start(install.work(), {}, "C.UTF-8", GetParam(), Session::job);
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, "Hel"); })) << term.screen();
  const int prompt = term.cursor().row;

  term.send_signal(SIGTSTP);
  ASSERT_TRUE(term.settle([&] { return term.program_stopped(); })) << term.screen();
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
  EXPECT_TRUE(term.pen_is_default());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.cursor().row, prompt + 1);
  EXPECT_EQ(term.cursor().col, 0);

  term.shell_output("[1]+  Stopped                 vornel\r\n$ fg\r\n");
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.settle([&] { return !term.program_stopped() && shows_dialogue(term, "Hel"); }))
      << term.screen();
  // The program's rows from the first on, the blank one before the banner
  // too; a plain terminal writes them from the banner.
  const bool plain = std::string_view(GetParam()) == "TERM=dumb";
  EXPECT_EQ(term.cursor().row, term.row_of("$ fg") + (plain ? 6 : 7)) << term.screen();

  term.type("lo\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
}

INSTANTIATE_TEST_SUITE_P(Monitor, StopAndContinue,
                         ::testing::Values("TERM=xterm-256color", "TERM=dumb"),
                         [](const auto& info) {
                           return std::string(info.param) == "TERM=dumb" ? "Plain" : "Xterm";
                         });

// A narrower and shorter window in the middle of the message, then the
// first size again: each time the screen is drawn again, its rows cut at
// the terminal's width, and the typing goes on where it is shown.
TEST(Resize, DrawsTheScreenAgainAtEachSize) {
  Installation install;
  PtyTerminal term(25, 80);
  term.shell_output(kShellOutput);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  std::string typed(55, 'x');
  term.type(typed);
  ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, typed); })) << term.screen();

  struct Step {
    int rows;
    int columns;
    std::string keys;  // typed after the resize
  };
  const Step steps[] = {
      {20, 50, ""},
      {20, 50, std::string(10, '\x7f')},  // back within the width
      {20, 50, "yz0123"},                 // beyond it again, out of sight
      {25, 80, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.columns) + "x" + std::to_string(step.rows) + " then " +
                 std::to_string(step.keys.size()) + " keys");
    if (term.rows() != step.rows) term.resize(step.rows, step.columns);
    ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, typed); })) << term.screen();
    term.type(step.keys);
    for (char key : step.keys) {
      if (key == '\x7f') {
        typed.pop_back();
      } else {
        typed += key;
      }
    }
    ASSERT_TRUE(term.settle([&] { return shows_dialogue(term, typed); })) << term.screen();
  }
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: " + typed + "\r\n");
}

// A terminal that cannot place its cursor cannot draw a row again where it
// stood: after a resize the cursor's row is written anew on a line of its
// own, cut at the new width, and the typing goes on there.
TEST(Resize, OfAPlainTerminalWritesTheCursorsRowAgainOnANewLine) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work(), {}, "C.UTF-8", "TERM=dumb");
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type(std::string(55, 'x'));
  ASSERT_TRUE(term.settle([&] { return term.cursor().col == 57; })) << term.screen();
  const int prompt = term.cursor().row;

  term.resize(24, 50);
  const std::string cut = "> " + std::string(48, 'x');
  ASSERT_TRUE(term.settle([&] {
    return term.cursor().row == prompt + 1 && term.cursor().col == 49 &&
           term.row_text(prompt + 1) == cut;
  })) << term.screen();
  term.type(std::string(10, '\x7f'));
  ASSERT_TRUE(term.settle([&] {
    return term.cursor().col == 47 && term.row_text(prompt + 1) == "> " + std::string(45, 'x');
  })) << term.screen();
  term.type("\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: " + std::string(45, 'x') + "\r\n");
  EXPECT_EQ(term.escapes_from_program(), 0u);
}

// The terminal hangs up while the program waits for a key: the run ends in
// order and the process as SIGHUP ends it, not by an abort. Without a
// controlling terminal no SIGHUP comes, and the keyboard's failing read
// alone tells the hang-up.
struct HangUp {
  const char* name;
  bool config;                       // the configuration file is there
  void (*reach)(PtyTerminal& term);  // the wait where the terminal goes
  Session session = Session::leader;
};

void PrintTo(const HangUp& h, std::ostream* os) {
  *os << h.name;
}

void at_message_prompt(PtyTerminal& term) {
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hel");
  ASSERT_TRUE(term.settle([&] { return term.row_of("> Hel") >= 0; })) << term.screen();
}

void at_key_prompt(PtyTerminal& term) {
  ASSERT_TRUE(term.settle([&] { return term.row_of("Hit any key") >= 0; })) << term.screen();
}

class HangUps : public ::testing::TestWithParam<HangUp> {};

TEST_P(HangUps, EndTheProcessAsSighupDoes) {
  Installation install;
  if (!GetParam().config) std::filesystem::remove(install.work() / "oxvrnl.cfg");
  PtyTerminal term(24, 80);
  term.start(install.work(), {}, "C.UTF-8", "TERM=xterm-256color", GetParam().session);
  GetParam().reach(term);
  term.hang_up();
  EXPECT_EQ(term.wait_for_exit(), 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(Monitor, HangUps,
                         ::testing::Values(HangUp{"AtTheMessagePrompt", true, at_message_prompt},
                                           HangUp{"AtTheKeyPrompt", false, at_key_prompt},
                                           HangUp{"WithoutControllingTerminal", true,
                                                  at_message_prompt, Session::detached}),
                         [](const auto& info) { return std::string(info.param.name); });

// A configuration that never ends, read on and on without waiting for a key:
// one SIGTERM ends the run, the terminal given back as it was.
TEST(EndRequest, EndsAConfigurationThatNeverEnds) {
  Installation install;
  std::filesystem::remove(install.work() / "oxvrnl.cfg");
  std::filesystem::create_symlink("/dev/zero", install.work() / "oxvrnl.cfg");
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  term.start(install.work());
  // The terminal is taken before the configuration is read.
  ASSERT_TRUE(term.settle([&] { return term.bytes_from_program() > 0; }));
  term.send_signal(SIGTERM);
  EXPECT_EQ(term.wait_for_exit(), 128 + SIGTERM);
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
  EXPECT_TRUE(term.pen_is_default());
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor().col, 0);
}

}  // namespace
}  // namespace vornel_pty
