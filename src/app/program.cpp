#include "app/program.hpp"

#include <new>

#include "dialogue/dialogue.hpp"
#include "lifetime/ending.hpp"
#include "lifetime/low_level_failure.hpp"
#include "lifetime/reports.hpp"
#include "lifetime/startup.hpp"
#include "platform/end_requested.hpp"

namespace vornel::app {

using base::RuntimeError;
using dialogue::run_dialogue;
using lifetime::end_cause_of;
using lifetime::end_program;
using lifetime::EndCause;
using lifetime::EndingContext;
using lifetime::LowLevelFailure;
using lifetime::RunOutcome;
using lifetime::start_program;
using lifetime::StartupRecord;
using lifetime::write_low_level_failure;
using lifetime::write_report;
namespace err = base::err;

int run_program(Program& program) {
  const platform::Platform platform = program.platform;
  const EndingContext ending{platform, program.screen, program.channels, program.request};
  StartupRecord record;
  EndCause cause = EndCause::normal;
  RunOutcome outcome;
  const auto report = [&](RuntimeError error) {
    cause = end_cause_of(error);
    error.location = program.request;
    write_report(platform.dos, program.screen, error);
    outcome.reported = error;
  };
  try {
    if (!start_program({platform, program.screen, program.texts}, record)) {
      // DOS 1: out through interrupt 20h, which takes no exit status.
      platform.machine.end(std::nullopt);
      return 0;
    }
    outcome.message_sent = run_dialogue(
        {program.screen, program.entry, program.channels, program.texts, program.request});
  } catch (LowLevelFailure failure) {
    cause = EndCause::low_level_failure;
    write_low_level_failure(platform.dos, program.screen, failure);
  } catch (const platform::EndRequested&) {
    // Asked from outside: the ending as after a normal end, with no report.
  } catch (const RuntimeError& error) {
    report(error);
  } catch (const std::bad_alloc&) {
    report(RuntimeError::numbered(err::out_of_memory));
  } catch (...) {
    // A failure the system has no number for still ends in order.
    report(RuntimeError::numbered(err::internal_error));
  }
  return end_program(ending, cause, record, outcome);
}

}  // namespace vornel::app
