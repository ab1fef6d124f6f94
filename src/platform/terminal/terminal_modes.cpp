#include "platform/terminal/terminal_modes.hpp"

#include <string_view>

#include "platform/terminal/answer_text.hpp"

namespace vornel::platform::terminal {

namespace {

// DECRQSS for DECSCUSR: DCS $ q SP q ST. The terminal answers DCS n $ r, the
// style and SP q, then ST, where n tells a valid request (1 in xterm and
// its followers, 0 in DEC's own description: both are taken).
constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
// DECRQM for mode 1036: CSI ? 1036 $ p. The answer is CSI ? 1036 ; n $ y,
// n 1 or 3 set, 2 or 4 reset, 0 a mode the terminal does not know.
constexpr std::string_view kAskMetaSendsEscape = "\x1b[?1036$p";

constexpr std::string_view kKeypadTransmitOn = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadTransmitOff = "\x1b[?1l\x1b>";
constexpr std::string_view kMetaSendsEscapeOn = "\x1b[?1036h";
constexpr std::string_view kMetaSendsEscapeOff = "\x1b[?1036l";

// The end of a string terminator (ST, or BEL as some terminals send) at `i`,
// or 0.
std::size_t terminator_end(std::string_view bytes, std::size_t i) {
  if (text_at(bytes, i, "\x1b\\") || text_at(bytes, i, "\a")) return i;
  return 0;
}

// An answer to the cursor-style question starting at `begin`: its end, or 0.
std::size_t cursor_style_answer(std::string_view bytes, std::size_t begin, TerminalState& found) {
  std::size_t i = begin;
  if (!text_at(bytes, i, "\x1bP")) return 0;
  const std::optional<int> valid = number_at(bytes, i);
  if (!valid || *valid > 1 || !text_at(bytes, i, "$r")) return 0;
  const std::optional<int> style = number_at(bytes, i);
  if (text_at(bytes, i, " q")) {
    const std::size_t end = terminator_end(bytes, i);
    if (end != 0 && style) found.cursor_style = *style;
    return end;
  }
  // A request the terminal did not take: DCS n $ r ST, nothing learnt.
  return style ? 0 : terminator_end(bytes, i);
}

// An answer to the question about mode 1036 starting at `begin`: its end, or 0.
std::size_t meta_mode_answer(std::string_view bytes, std::size_t begin, TerminalState& found) {
  std::size_t i = begin;
  if (!text_at(bytes, i, "\x1b[?1036;")) return 0;
  const std::optional<int> state = number_at(bytes, i);
  if (!state || !text_at(bytes, i, "$y")) return 0;
  if (*state >= 1 && *state <= 4) found.meta_sends_escape = *state == 1 || *state == 3;
  return i;
}

}  // namespace

std::string state_questions(const TerminalModes& modes) {
  if (!modes.asks_state) return {};
  std::string s(kAskCursorStyle);
  if (modes.meta_sends_escape) s += kAskMetaSendsEscape;
  return s;
}

std::string modes_on(const TerminalModes& modes) {
  std::string s;
  if (modes.keypad_transmit) s += kKeypadTransmitOn;
  if (modes.meta_sends_escape) s += kMetaSendsEscapeOn;
  return s;
}

std::string modes_off(const TerminalModes& modes, const TerminalState& found) {
  std::string s;
  if (modes.keypad_transmit) s += kKeypadTransmitOff;
  // Where the terminal did not say, it is left as xterm starts: reset.
  if (modes.meta_sends_escape && !found.meta_sends_escape.value_or(false)) {
    s += kMetaSendsEscapeOff;
  }
  return s;
}

void take_state_answers(std::string& bytes, TerminalState& found) {
  for (std::size_t begin = bytes.find('\x1b'); begin != std::string::npos;
       begin = bytes.find('\x1b', begin)) {
    std::size_t end = cursor_style_answer(bytes, begin, found);
    if (end == 0) end = meta_mode_answer(bytes, begin, found);
    if (end == 0) {
      ++begin;
      continue;
    }
    bytes.erase(begin, end - begin);
  }
}

}  // namespace vornel::platform::terminal
