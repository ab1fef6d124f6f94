#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/keyboard.hpp"
#include "platform/terminal/charset.hpp"

namespace vornel::platform::terminal {

// The terminal's input bytes as the key decoder reads them. Bytes read ahead
// of the key they belong to can be put back: the byte put back last is read
// again first.
class TerminalBytes {
 public:
  // Gives one byte, waiting at most timeout_ms (negative: for ever); -1 when
  // none came.
  using Reader = std::function<int(int timeout_ms)>;

  explicit TerminalBytes(Reader read) : read_(std::move(read)) {}

  int next(int timeout_ms);
  void put_back(std::uint8_t byte) { held_.push_back(byte); }
  void clear() { held_.clear(); }

 private:
  Reader read_;
  std::vector<std::uint8_t> held_;  // the next byte at the back
};

// How long the rest of a key sequence (or of a UTF-8 character) may take
// after its first byte; an Esc with nothing behind it for so long is the Esc
// key itself.
inline constexpr int kSequenceWaitMs = 50;

// What the decoder must know of the terminal: the character set it sends,
// and whether its Shift-F-keys are rxvt's (CSI 23 ~ to CSI 34 ~, where
// others send F11, F12 and numbers of no key).
struct KeySettings {
  Charset charset = Charset::utf8;
  bool rxvt_function_keys = false;
};

// Reads one key from the terminal's bytes, the first one waited for at most
// timeout_ms: the PC key word of the key, or none when nothing came or the
// bytes make no key of the PC keyboard.
//
// Plain characters carry the scan code of their key on the US layout;
// Backspace (7Fh or 08h) is 0E08h, Enter 1C0Dh. The xterm and VT key
// sequences (CSI and SS3, with their modifier parameter for Shift, Alt and
// Ctrl) give the extended keys of the enhanced keyboard: character 00h and
// the scan code; the application keypad's sequences give the keypad's keys.
// Esc followed by a character is that key with Alt. A character from 80h on
// (UTF-8, or a byte of Latin-1 or Latin-9, as the settings tell) is its
// code-page 437 byte from 80h to FFh (character code with scan code 00h, as
// typed on the keypad with Alt); other characters make no key, so no glyph
// of the lower code page can stand for a control key. A
// sequence that makes no key (a report of the terminal, a mouse report, a
// control string such as OSC or DCS) is passed over whole: none of its
// bytes is read as a key.
std::optional<KeyWord> decode_key(TerminalBytes& bytes, int timeout_ms,
                                  const KeySettings& settings = {});

}  // namespace vornel::platform::terminal
