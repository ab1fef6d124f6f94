#pragma once

#include "lifetime/program.hpp"

namespace vornel {

// Start-up: the DOS version, the handlers, the screen state, the console
// tests and break checking. Raises a start-up error on a DOS too old.
void start_program(Program& program);

}  // namespace vornel
