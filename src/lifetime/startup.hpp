#pragma once

#include "console/screen.hpp"
#include "platform/dos.hpp"

namespace vornel {

// What start-up takes over, for the ending to give back.
struct TakenOver {
  bool break_checking = false;
};

// Start-up: the DOS version, the handlers, the screen state, the console
// tests and break checking. Raises a start-up error on a DOS too old.
void start_program(platform::Dos& dos, Screen& screen, TakenOver& taken);

}  // namespace vornel
