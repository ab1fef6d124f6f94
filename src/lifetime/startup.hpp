#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/text_storage.hpp"
#include "console/screen.hpp"
#include "platform/platform.hpp"

namespace vornel::lifetime {

struct SavedVector {
  std::uint8_t number;
  platform::Vector vector;
};

// The keyboard and timer vectors as start-up found them.
struct KeyboardAndTimer {
  platform::Vector keyboard_copy;  // EFh
  platform::Vector timer_copy;     // F0h
  platform::Vector timer_tick;     // 1Ch
};

// What start-up has done, for the ending: what it took over, to be given
// back, as far as it came before a failure.
struct StartupRecord {
  // Vector 00h as found at start, given back last.
  std::optional<platform::Vector> divide_fault;
  // 34h to 3Eh, and 02h when a coprocessor is used, in that order.
  std::vector<SavedVector> floating_point;
  // 00h, 04h and 24h before the run-time handlers took them over.
  std::vector<SavedVector> traps;
  std::optional<KeyboardAndTimer> keyboard_and_timer;
  std::optional<bool> break_checking;
  // Whether standard input and output have been tested for the console.
  bool console_tested = false;
};

struct StartupContext {
  platform::Platform platform;
  console::Screen& screen;
  base::TextStorage& texts;
};

// Start-up, up to the dialogue: the DOS version, the memory, the vectors and
// the floating-point support, the machine, the screen state, the console
// tests, break checking, the text storage and the stack. Returns false on a
// DOS older than 2, which the program leaves at once without a word. Throws a
// LowLevelFailure, a start-up error, error 7 or the fatal "Out of stack
// space"; what was taken over by then is in the record.
bool start_program(const StartupContext& context, StartupRecord& record);

}  // namespace vornel::lifetime
