#pragma once

#include <cstdint>
#include <optional>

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

// What the run came to, beside its cause: whether a message was sent, and
// the first failure that was reported.
struct RunOutcome {
  bool message_sent = false;
  std::optional<base::RuntimeError> reported;
};

// The exit status, which tells a caller what happened: 0 when a message was
// sent; 1 when none was, by the operator's choice (a blank message, a
// break, or an end asked from outside); after an error report, the number
// of the first error reported; 255 after a start-up failure, a fatal error
// or a low-level failure.
std::uint8_t exit_status(EndCause cause, const RunOutcome& outcome);

// The ending: closes every channel (reporting a failure to close when the
// run has reported nothing yet, and going on), shows the key prompt after an error or break on the
// console, gives back what start-up took over, as far as it came, and ends the program with its
// exit status, which it returns.
int end_program(const EndingContext& context, EndCause cause, const StartupRecord& record,
                RunOutcome outcome);

}  // namespace vornel::lifetime
