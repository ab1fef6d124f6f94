/*
 * Feeds terminal replies mixed with keystrokes to take_state_answers, which edits the string in
 * place and fills a TerminalState, then checks the strings that switch modes on, ask for their
 * state and put them back. The two halves meet in TerminalState: what an answer recorded decides
 * what modes_off sends.
 */
#include "platform/terminal/terminal_modes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vornel::platform::terminal {
namespace {

struct Answers {
  const char* name;
  const char* bytes;
  const char* left;  // what stays, to be read as keys
  // An empty optional means that no answer gave a value, which is not the same as an answer of
  // false.
  std::optional<int> cursor_style;
  std::optional<bool> meta_sends_escape;
};

std::ostream& operator<<(std::ostream& out, const Answers& a) {
  return out << a.name;
}

class StateAnswers : public ::testing::TestWithParam<Answers> {};

TEST_P(StateAnswers, AreTakenOutOfTheKeys) {
  std::string bytes = GetParam().bytes;
  TerminalState found;
  take_state_answers(bytes, found);
  EXPECT_EQ(bytes, GetParam().left);
  EXPECT_EQ(found.cursor_style, GetParam().cursor_style);
  EXPECT_EQ(found.meta_sends_escape, GetParam().meta_sends_escape);
}

// In a mode answer the values 1 and 3 count as set, 2 and 4 as reset; 0 is taken out of the bytes
// but records nothing. A style is accepted after either P1$r or P0$r. Answers to other questions,
// and one without its terminator, must stay byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Terminal, StateAnswers,
    ::testing::Values(
        Answers{"Xterm", "\x1bP1$r2 q\x1b\\\x1b[?1036;2$y", "", 2, false},
        Answers{"DecDigit", "\x1bP0$r6 q\x1b\\", "", 6, std::nullopt},
        Answers{"BelTerminated", "\x1bP1$r4 q\a", "", 4, std::nullopt},
        Answers{"RequestNotTaken", "\x1bP0$r\x1b\\", "", std::nullopt, std::nullopt},
        Answers{"KeysAroundKept", "a\x1b[?1036;1$yb\x1b[Ac", "ab\x1b[Ac", std::nullopt, true},
        Answers{"PermanentlySet", "\x1b[?1036;3$y", "", std::nullopt, true},
        Answers{"PermanentlyReset", "\x1b[?1036;4$y", "", std::nullopt, false},
        Answers{"ModeNotKnown", "\x1b[?1036;0$y", "", std::nullopt, std::nullopt},
        Answers{"BrokenOff", "\x1bP1$r2 q", "\x1bP1$r2 q", std::nullopt, std::nullopt},
        Answers{"OtherControlString", "\x1bP1$r0m\x1b\\", "\x1bP1$r0m\x1b\\", std::nullopt,
                std::nullopt},
        Answers{"OtherMode", "\x1b[?2004;2$y", "\x1b[?2004;2$y", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalModes, AreGivenBackAsFound) {
  const TerminalModes all{.keypad_transmit = true, .meta_sends_escape = true, .asks_state = true};
  EXPECT_EQ(modes_on(all), "\x1b[?1h\x1b=\x1b[?1036h");
  EXPECT_EQ(modes_off(all, {}), "\x1b[?1l\x1b>\x1b[?1036l");
  // Mode 1036 was found already set, so the string that would reset it is left out; the keypad
  // part is sent regardless.
  EXPECT_EQ(modes_off(all, {.cursor_style = std::nullopt, .meta_sends_escape = true}),
            "\x1b[?1l\x1b>");
  EXPECT_EQ(state_questions(all), "\x1bP$q q\x1b\\\x1b[?1036$p");
  const TerminalModes none;
  EXPECT_EQ(modes_on(none) + modes_off(none, {}) + state_questions(none), "");
}

}  // namespace
}  // namespace vornel::platform::terminal
