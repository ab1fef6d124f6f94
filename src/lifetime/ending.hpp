#pragma once

#include "base/runtime_error.hpp"
#include "console/screen.hpp"
#include "files/channels.hpp"
#include "lifetime/startup.hpp"
#include "platform/dos.hpp"

namespace vornel {

enum class EndCause { normal, error, brk, startup_error };

// What the reports and the ending work with.
struct EndingContext {
  platform::Dos& dos;
  Screen& screen;
  Channels& channels;
  // The request point that a report names.
  const Location& request;
};

// The cause of the end that a failure brings.
EndCause end_cause_of(const RuntimeError& error);

// Writes the report of a failure to standard output, through DOS, one
// character at a time. It takes no memory, so it can report "Out of memory".
void write_report(platform::Dos& dos, Screen& screen, const RuntimeError& error);

// The ending: closes every channel (reporting a failure to close and going
// on), shows the key prompt after an error or break on the console, gives back
// what start-up took over. Returns the exit status.
int end_program(const EndingContext& context, EndCause cause, const TakenOver& taken);

}  // namespace vornel
