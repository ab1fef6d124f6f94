#pragma once

#include <deque>
#include <string_view>

#include "platform/keyboard.hpp"

namespace vornel::platform::sim {

// Scripted keys. Typed by hand, no key is ever waiting when the program asks
// (the buffer empties between keys); typed ahead, every scripted key is
// already waiting.
class SimKeyboard : public Keyboard {
 public:
  enum class Typing { by_hand, ahead };

  std::optional<KeyWord> key_waiting(bool enhanced) override;
  KeyWord read_key(bool enhanced) override;
  std::uint8_t model_byte() override { return 0xFC; }
  std::uint8_t keyboard_flags() override { return 0x10; }

  void set_typing(Typing t) { typing_ = t; }
  void press(KeyWord key) { keys_.push_back(key); }
  // Each character as its key (Enter for CR).
  void type(std::string_view text);
  void discard() { keys_.clear(); }
  std::size_t left() const { return keys_.size(); }

 private:
  Typing typing_ = Typing::by_hand;
  std::deque<KeyWord> keys_;
};

}  // namespace vornel::platform::sim
