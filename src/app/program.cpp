#include "app/program.hpp"

#include <new>

#include "dialogue/dialogue.hpp"
#include "lifetime/ending.hpp"
#include "lifetime/startup.hpp"
#include "platform/end_requested.hpp"

namespace vornel {

int run_program(Program& program) {
  platform::Dos& dos = program.platform.dos;
  const EndingContext ending{dos, program.screen, program.channels, program.request};
  TakenOver taken;
  EndCause cause = EndCause::normal;
  const auto report = [&](RuntimeError error) {
    cause = end_cause_of(error);
    error.location = program.request;
    write_report(dos, program.screen, error);
  };
  try {
    start_program(dos, program.screen, taken);
    run_dialogue({program.screen, program.entry, program.channels, program.texts, program.request});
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
  return end_program(ending, cause, taken);
}

}  // namespace vornel
