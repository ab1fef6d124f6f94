#pragma once

#include <optional>
#include <string>

namespace vornel::platform::terminal {

// The modes that the program sets on the terminal while it holds it, and the
// questions about the terminal's own state that it asks when it takes it, so
// that the state can be given back exactly at the end.
struct TerminalModes {
  // The cursor keys and the keypad in their application forms (DECCKM and
  // DECKPAM), in which every terminal sends Insert, Delete and the modified
  // cursor keys as the sequences of their own.
  bool keypad_transmit = false;
  // Alt with a key sends Esc and the key (xterm's mode 1036), not the key's
  // character with its high bit set, which would come as an accented letter.
  bool meta_sends_escape = false;
  // The terminal is asked for its cursor style (DECRQSS) and for mode 1036
  // (DECRQM). Off where the terminal would show such questions as text.
  bool asks_state = false;
};

// What the terminal answered of its own state.
struct TerminalState {
  // Its cursor style, a DECSCUSR number.
  std::optional<int> cursor_style;
  // Whether mode 1036 was set.
  std::optional<bool> meta_sends_escape;
};

// The questions, sent once when the terminal is taken.
std::string state_questions(const TerminalModes& modes);
// The modes set, each time the terminal is taken.
std::string modes_on(const TerminalModes& modes);
// The modes given back as found, at every way out and before a stop.
std::string modes_off(const TerminalModes& modes, const TerminalState& found);

// Takes the answers to the questions out of bytes read from the terminal,
// noting what they say in `found`; the other bytes stay as they were.
void take_state_answers(std::string& bytes, TerminalState& found);

}  // namespace vornel::platform::terminal
