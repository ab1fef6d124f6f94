#pragma once

#include "lifetime/program.hpp"

namespace vornel {

enum class EndCause { normal, error, brk, startup_error };

// Writes the report of a failure to standard output, through DOS, one
// character at a time.
void write_report(Program& program, const RuntimeError& error);

// The ending: closes every channel (reporting a failure to close and going
// on), shows the key prompt after an error or break on the console, gives back
// what start-up took over. Returns the exit status.
int end_program(Program& program, EndCause cause);

}  // namespace vornel
