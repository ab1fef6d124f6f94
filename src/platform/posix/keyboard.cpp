#include "platform/posix/keyboard.hpp"

namespace vornel::platform::posix {

HostKeyboard::HostKeyboard(Tty& terminal, StandardHandles& standard, terminal::KeySettings settings)
    : terminal_(terminal),
      standard_(standard),
      bytes_([&terminal](int timeout_ms) { return terminal.read_byte(timeout_ms); }),
      settings_(settings) {}

// The terminal is opened at the first key asked for.
bool HostKeyboard::open_keyboard() {
  return terminal_.is_open() || terminal_.open();
}

// A key is decoded from the terminal's bytes; a wait for one is the
// program's one wait.
void HostKeyboard::take_keys(std::deque<KeyWord>& keys, bool wait) {
  if (!wait) {
    if (auto key = terminal::decode_key(bytes_, 0, settings_)) keys.push_back(*key);
    return;
  }
  standard_.wait([&] {
    if (auto key = terminal::decode_key(bytes_, -1, settings_)) keys.push_back(*key);
    return !keys.empty();
  });
}

void HostKeyboard::discard_type_ahead() {
  drop_kept_keys();
  bytes_.clear();
  while (terminal_.is_open() && terminal_.read_byte(0) >= 0) {
  }
}

}  // namespace vornel::platform::posix
