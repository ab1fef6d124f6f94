/*
 * Serves keys from one queue, asking the host only when it is empty.
 */
#include "platform/pc/type_ahead_keyboard.hpp"

namespace vornel::platform::pc {

std::optional<KeyWord> TypeAheadKeyboard::key_waiting(bool) {
  if (kept_.empty() && open_keyboard()) take_keys(kept_, false);
  if (kept_.empty()) return std::nullopt;
  return kept_.front();
}

KeyWord TypeAheadKeyboard::read_key(bool) {
  if (kept_.empty()) {
    if (!open_keyboard()) return 0x0000;
    take_keys(kept_, true);
  }
  // front() needs a non-empty queue: a waiting take_keys must have added a key.
  const KeyWord key = kept_.front();
  kept_.pop_front();
  return key;
}

}  // namespace vornel::platform::pc
