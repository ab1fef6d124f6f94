// The modes that the program sets on the terminal while it holds it (the
// keypad's application forms, Alt as an Esc prefix), what it asks of the
// terminal's own state at start (its cursor style, mode 1036), and that it
// gives all of it back as found at every way out.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "dialogue_screen.hpp"
#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

constexpr std::string_view kNodePrompt = "Enter node # to page: ";
constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";
constexpr std::string_view kMetaEscapeOn = "\x1b[?1036h";
constexpr std::string_view kMetaEscapeOff = "\x1b[?1036l";
constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
constexpr std::string_view kAskMetaEscape = "\x1b[?1036$p";

// What the program sent after the last time it set its modes.
std::string after_last(const std::string& output, std::string_view text) {
  const std::size_t at = output.rfind(text);
  return at == std::string::npos ? std::string() : output.substr(at + text.size());
}

// The DECSCUSR number of the last cursor style the program set, or -1.
int last_cursor_style(const std::string& output) {
  for (std::size_t at = output.rfind(" q"); at != std::string::npos && at > 0;
       at = output.rfind(" q", at - 1)) {
    std::size_t begin = at;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(output[begin - 1]))) --begin;
    if (begin >= 2 && begin < at && output.compare(begin - 2, 2, "\x1b[") == 0) {
      return std::stoi(output.substr(begin, at - begin));
    }
  }
  return -1;
}

struct WayOut {
  const char* name;
  int signal_number;  // 0: the dialogue ends of itself
  int exit_status;
};

std::ostream& operator<<(std::ostream& out, const WayOut& w) {
  return out << w.name;
}

class ModesLeft : public ::testing::TestWithParam<WayOut> {};

// The modes are set once the terminal is taken, and left again whichever
// way the run ends, after everything else it sent.
TEST_P(ModesLeft, AtEveryWayOut) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  const std::string& output = term.output_from_program();
  const std::size_t asked = output.find(kAskCursorStyle);
  ASSERT_NE(asked, std::string::npos);
  EXPECT_LT(asked, output.find(kKeypadOn));
  EXPECT_LT(output.find(kAskMetaEscape), output.find(kMetaEscapeOn));

  if (GetParam().signal_number != 0) {
    term.send_signal(GetParam().signal_number);
  } else {
    term.type("Hi\r");
  }
  ASSERT_EQ(term.wait_for_exit(), GetParam().exit_status) << term.screen();
  const std::string after = after_last(output, kMetaEscapeOn);
  EXPECT_NE(after.find(kKeypadOff), std::string::npos) << ::testing::PrintToString(after);
  EXPECT_NE(after.find(kMetaEscapeOff), std::string::npos) << ::testing::PrintToString(after);
  EXPECT_TRUE(after.ends_with(kMetaEscapeOff)) << ::testing::PrintToString(after);
}

INSTANTIATE_TEST_SUITE_P(Terminal, ModesLeft,
                         ::testing::Values(WayOut{"End", 0, 0},
                                           WayOut{"Sigterm", SIGTERM, 128 + SIGTERM},
                                           WayOut{"Crash", SIGSEGV, 128 + SIGSEGV}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop gives the modes back before the shell has the terminal; going on
// takes them again.
TEST(Modes, AreLeftForAStopAndSetAgainAfterIt) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work(), {}, "C.UTF-8", "TERM=xterm-256color", Session::job);
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.send_signal(SIGTSTP);
  ASSERT_TRUE(term.settle([&] { return term.program_stopped(); })) << term.screen();
  EXPECT_NE(after_last(term.output_from_program(), kKeypadOn).find(kKeypadOff), std::string::npos);

  const std::size_t before_going_on = term.output_from_program().size();
  term.send_signal(SIGCONT);
  ASSERT_TRUE(term.settle([&] {
    return term.output_from_program().find(kKeypadOn, before_going_on) != std::string::npos;
  })) << term.screen();
  term.type("Hi\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hi\r\n");
}

// The Linux console would show a control string it does not know as text:
// it is asked nothing, and mode 1036 is not its own.
TEST(Modes, OfTheLinuxConsoleAreTheKeypadsOnly) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work(), {}, "C.UTF-8", "TERM=linux");
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  term.type("Hi\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  const std::string& output = term.output_from_program();
  EXPECT_NE(output.find(kKeypadOn), std::string::npos);
  EXPECT_NE(output.find(kKeypadOff), std::string::npos);
  EXPECT_EQ(output.find("\x1bP"), std::string::npos);
  EXPECT_EQ(output.find("1036"), std::string::npos);
}

// A terminal that cannot place its cursor gets no sequence at all.
TEST(Modes, AreNotSetOnAPlainTerminal) {
  Installation install;
  PtyTerminal term(24, 80);
  term.start(install.work(), {}, "C.UTF-8", "TERM=dumb");
  ASSERT_TRUE(term.settle([&] { return term.row_of(kNodePrompt) >= 0; })) << term.screen();
  term.type("3\rHi\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(term.escapes_from_program(), 0u);
}

struct StyleAnswer {
  const char* name;
  const char* answer;  // to the question for the cursor style
  int given_back;      // the DECSCUSR style the program ends with
};

std::ostream& operator<<(std::ostream& out, const StyleAnswer& s) {
  return out << s.name;
}

class CursorStyle : public ::testing::TestWithParam<StyleAnswer> {};

// The style the terminal reports at start is the one it gets back; where it
// does not answer, the terminal's default.
TEST_P(CursorStyle, IsGivenBackAsTheTerminalReportedIt) {
  Installation install;
  PtyTerminal term(24, 80);
  term.shell_output("\x1b[6 q");
  term.answer(std::string(kAskCursorStyle), GetParam().answer);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  // The underline of overwrite mode while the message is typed.
  ASSERT_EQ(last_cursor_style(term.output_from_program()), 3);
  term.type("Hi\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(last_cursor_style(term.output_from_program()), GetParam().given_back);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hi\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, CursorStyle,
    ::testing::Values(StyleAnswer{"SteadyBarAsXtermReportsIt", "\x1bP1$r6 q\x1b\\", 6},
                      StyleAnswer{"BlinkingBlockAsDecDescribesTheAnswer", "\x1bP0$r1 q\x1b\\", 1},
                      StyleAnswer{"NotTaken", "\x1bP0$r\x1b\\", 0}, StyleAnswer{"NoAnswer", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct MetaAnswer {
  const char* name;
  const char* answer;  // to the question for mode 1036
  bool reset_at_end;
};

std::ostream& operator<<(std::ostream& out, const MetaAnswer& m) {
  return out << m.name;
}

class AltAsEscape : public ::testing::TestWithParam<MetaAnswer> {};

// With mode 1036 set, Alt-a comes as Esc a: a key of its own that the
// editor does not use (it rings), never a character typed into the message.
// At the end the mode is as the terminal reported it.
TEST_P(AltAsEscape, GivesAltLettersAndTheModeBackAsFound) {
  Installation install;
  PtyTerminal term(24, 80);
  term.answer(std::string(kAskMetaEscape), GetParam().answer);
  term.start(install.work());
  ASSERT_NO_FATAL_FAILURE(reach_message_prompt(term));
  ASSERT_NE(term.output_from_program().find(kMetaEscapeOn), std::string::npos);
  const std::size_t bells = term.bells_from_program();
  term.type(
      "Hi\x1b"
      "a");
  ASSERT_TRUE(term.settle([&] { return term.bells_from_program() > bells; })) << term.screen();
  term.type("!\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hi!\r\n");
  const std::string after = after_last(term.output_from_program(), kMetaEscapeOn);
  EXPECT_EQ(after.find(kMetaEscapeOff) != std::string::npos, GetParam().reset_at_end);
}

INSTANTIATE_TEST_SUITE_P(Terminal, AltAsEscape,
                         ::testing::Values(MetaAnswer{"Reset", "\x1b[?1036;2$y", true},
                                           MetaAnswer{"Set", "\x1b[?1036;1$y", false},
                                           MetaAnswer{"Unknown", "\x1b[?1036;0$y", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornel_pty
