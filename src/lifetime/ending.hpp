#pragma once

#include "base/runtime_error.hpp"
#include "console/screen.hpp"
#include "files/channels.hpp"
#include "lifetime/startup.hpp"
#include "platform/platform.hpp"

namespace vornel::lifetime {

enum class EndCause { normal, error, brk, startup_error, low_level_failure };

// What the reports and the ending work with.
struct EndingContext {
  platform::Platform platform;
  console::Screen& screen;
  files::Channels& channels;
  // The request point that a report names.
  const base::Location& request;
};

// The cause of the end that a failure brings.
EndCause end_cause_of(const base::RuntimeError& error);

// The ending: closes every channel (reporting a failure to close and going
// on), shows the key prompt after an error or break on the console, gives back
// what start-up took over, as far as it came, and ends the program. Returns
// the exit status: 255 after a low-level failure, 0 otherwise.
int end_program(const EndingContext& context, EndCause cause, const StartupRecord& record);

}  // namespace vornel::lifetime
