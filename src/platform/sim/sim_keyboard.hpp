#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "platform/keyboard.hpp"
#include "platform/sim/sim_machine.hpp"

namespace vornel::platform::sim {

// Scripted keys. Typed by hand, no key is ever waiting when the program asks
// (the buffer empties between keys); typed ahead, every scripted key is
// already waiting. The model byte is the machine's.
class SimKeyboard : public Keyboard {
 public:
  enum class Typing { by_hand, ahead };

  explicit SimKeyboard(SimMachine& machine) : machine_(machine) {}

  std::optional<KeyWord> key_waiting(bool enhanced) override;
  KeyWord read_key(bool enhanced) override;
  std::uint8_t model_byte() override { return machine_.model_byte(); }
  std::uint8_t keyboard_flags() override { return keyboard_flags_; }

  void set_typing(Typing t) { typing_ = t; }
  void press(KeyWord key) { keys_.push_back(key); }
  // Each character as its key (Enter for CR).
  void type(std::string_view text);
  void discard() { keys_.clear(); }
  // The machine's model byte and keyboard flags (enhanced keyboard: FCh, 10h).
  void set_machine(std::uint8_t model_byte, std::uint8_t keyboard_flags) {
    machine_.set_model_byte(model_byte);
    keyboard_flags_ = keyboard_flags;
  }
  // Called each time the program waits for a key, before it is taken.
  void on_read(std::function<void()> hook) { on_read_ = std::move(hook); }

 private:
  SimMachine& machine_;
  Typing typing_ = Typing::by_hand;
  std::deque<KeyWord> keys_;
  std::uint8_t keyboard_flags_ = 0x10;
  std::function<void()> on_read_;
};

}  // namespace vornel::platform::sim
