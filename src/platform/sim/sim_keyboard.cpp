#include "platform/sim/sim_keyboard.hpp"

namespace vornel::platform::sim {

std::optional<KeyWord> SimKeyboard::key_waiting(bool) {
  if (typing_ == Typing::by_hand || keys_.empty()) return std::nullopt;
  return keys_.front();
}

KeyWord SimKeyboard::read_key(bool) {
  if (on_read_) on_read_();
  // A script that runs out acts as Ctrl-Break, so no test can hang.
  if (keys_.empty()) return 0x0000;
  const KeyWord key = keys_.front();
  keys_.pop_front();
  return key;
}

void SimKeyboard::type(std::string_view text) {
  for (unsigned char c : text) press(c == '\r' ? 0x1C0D : c);
}

}  // namespace vornel::platform::sim
