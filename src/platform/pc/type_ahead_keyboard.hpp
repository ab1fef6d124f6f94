#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.hpp"

namespace vornel::platform::pc {

// The keyboard BIOS over a host's keyboard: the keys that came are kept in
// the order typed until the program takes them, and a read waits for one
// when none is kept. A keyboard that is not there gives no key, and a read
// of it gives 0000h. The host tells how its keys come.
class TypeAheadKeyboard : public Keyboard {
 public:
  std::optional<KeyWord> key_waiting(bool enhanced) final;
  KeyWord read_key(bool enhanced) final;
  std::uint8_t model_byte() final { return 0xFC; }
  std::uint8_t keyboard_flags() final { return 0x10; }

 protected:
  // The keyboard is opened at its first use; false when there is none.
  virtual bool open_keyboard() = 0;
  // The keys typed so far come into `keys`, without waiting; with `wait`, at
  // least one, waiting for it as the program waits.
  virtual void take_keys(std::deque<KeyWord>& keys, bool wait) = 0;
  // The keys kept are dropped (DOS discarding its type-ahead).
  void drop_kept_keys() { kept_.clear(); }

 private:
  std::deque<KeyWord> kept_;
};

}  // namespace vornel::platform::pc
