/*
 * Decodes terminal bytes into a queue of keys; a peek leaves its key at the front, where the next
 * read takes it.
 */
#include "platform/posix/host_keyboard.hpp"

namespace vornel::platform::posix {

HostKeyboard::HostKeyboard(Tty& terminal, StandardHandles& standard, terminal::KeySettings settings)
    : terminal_(terminal),
      standard_(standard),
      bytes_([&terminal](int timeout_ms) { return terminal.read_byte(timeout_ms); }),
      settings_(settings) {}

// The terminal is opened at the first key asked for.
bool HostKeyboard::terminal_open() {
  return terminal_.is_open() || terminal_.open();
}

std::optional<KeyWord> HostKeyboard::key_waiting(bool) {
  if (waiting_.empty() && terminal_open()) {
    if (auto key = terminal::decode_key(bytes_, 0, settings_)) waiting_.push_back(*key);
  }
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front();
}

KeyWord HostKeyboard::read_key(bool) {
  if (waiting_.empty()) {
    // A terminal that cannot be opened gives key 0 at once, without a wait.
    if (!terminal_open()) return 0x0000;
    standard_.wait([this] {
      if (auto key = terminal::decode_key(bytes_, -1, settings_)) waiting_.push_back(*key);
      // True only once a key is queued, as front() below needs one.
      return !waiting_.empty();
    });
  }
  const KeyWord key = waiting_.front();
  waiting_.pop_front();
  return key;
}

void HostKeyboard::discard_type_ahead() {
  waiting_.clear();
  bytes_.clear();
  // Unread terminal bytes go too, until a read without waiting gives a negative value.
  while (terminal_.is_open() && terminal_.read_byte(0) >= 0) {
  }
}

}  // namespace vornel::platform::posix
