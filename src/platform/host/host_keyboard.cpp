/*
 * Turns terminal bytes into PC key words, scan code in the high byte and character in the low.
 * Polling and blocking reads share one queue: both bring the screen up to date before they look
 * for input, decode a key into the queue and answer from its front. Polling leaves the key there,
 * so the blocking read that follows returns the same one.
 */
#include "platform/host/host_keyboard.hpp"

#include <string>

namespace vornel::platform::host {

namespace {

// How long the rest of a key sequence may take after its Esc.
constexpr int kSequenceWaitMs = 50;

// The low byte stays zero, which marks a key without a character: 0x48 becomes 0x4800.
constexpr KeyWord extended(std::uint8_t scan) {
  return static_cast<KeyWord>(scan << 8);
}

// The scan codes of the keys that a CSI sequence ends in.
std::optional<KeyWord> csi_key(char final_byte, int number) {
  switch (final_byte) {
    case 'A':
      return extended(0x48);  // Up
    case 'B':
      return extended(0x50);  // Down
    case 'C':
      return extended(0x4D);  // Right
    case 'D':
      return extended(0x4B);  // Left
    case 'H':
      return extended(0x47);  // Home
    case 'F':
      return extended(0x4F);  // End
    case '~':
      switch (number) {
        case 1:
        case 7:
          return extended(0x47);
        case 2:
          return extended(0x52);
        case 3:
          return extended(0x53);
        case 4:
        case 8:
          return extended(0x4F);
        case 5:
          return extended(0x49);
        case 6:
          return extended(0x51);
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

// Scan codes of the plain keys, for the key word of a typed character.
KeyWord character_key(std::uint8_t ch) {
  switch (ch) {
    case 0x0D:
      return 0x1C0D;
    case 0x08:
      return 0x0E08;
    case 0x09:
      return 0x0F09;
    case 0x1B:
      return 0x011B;
    default:
      // Other characters carry no scan code: 'a' gives 0x0061.
      return ch;
  }
}

}  // namespace

HostKeyboard::HostKeyboard(TerminalSession& terminal, HostVideo& video)
    : terminal_(terminal), video_(video) {}

std::optional<KeyWord> HostKeyboard::decode_escape() {
  // A lone Esc is told from a sequence only by the silence after it.
  const int next = terminal_.read_byte(kSequenceWaitMs);
  if (next < 0) return character_key(0x1B);
  if (next != '[' && next != 'O') return std::nullopt;
  int number = 0;
  for (;;) {
    const int b = terminal_.read_byte(kSequenceWaitMs);
    if (b < 0) return std::nullopt;
    if (b >= '0' && b <= '9') {
      // Digits build up in decimal, so Esc [ 3 ~ reaches csi_key with 3 and gives 0x5300.
      number = number * 10 + (b - '0');
    } else if (b == ';') {
      number = 0;
    } else if (b >= 0x40 && b <= 0x7E) {
      return csi_key(static_cast<char>(b), number);
    }
  }
}

std::optional<KeyWord> HostKeyboard::decode(int timeout_ms) {
  const int b = terminal_.read_byte(timeout_ms);
  if (b < 0) return std::nullopt;
  if (b == 0x1B) return decode_escape();
  // DEL counts as Backspace and gives 0x0E08.
  if (b == 0x7F) return character_key(0x08);
  return character_key(static_cast<std::uint8_t>(b));
}

std::optional<KeyWord> HostKeyboard::key_waiting(bool) {
  if (waiting_.empty()) {
    if (!terminal_.is_open() && !terminal_.open()) return std::nullopt;
    video_.present();
    if (auto key = decode(0)) waiting_.push_back(*key);
  }
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front();
}

KeyWord HostKeyboard::read_key(bool) {
  if (!terminal_.is_open() && !terminal_.open()) return 0x0000;
  video_.present();
  // Bytes that make no key leave the queue empty, so the loop reads again; a hang-up ends it even
  // then.
  while (waiting_.empty()) {
    if (auto key = decode(-1)) waiting_.push_back(*key);
    if (terminal_.hung_up()) return 0x0000;  // taken as Ctrl-Break
  }
  const KeyWord key = waiting_.front();
  waiting_.pop_front();
  return key;
}

void HostKeyboard::discard_type_ahead() {
  waiting_.clear();
  // The zero timeout takes only what has already arrived, and a terminal not yet open stays
  // closed.
  while (terminal_.is_open() && terminal_.read_byte(0) >= 0) {
  }
}

}  // namespace vornel::platform::host
