/*
 * Runs start-up and the dialogue, reports a run-time error from either, and goes through
 * end_program on both ways out.
 */
#include "lifetime/program.hpp"

#include "dialogue/dialogue.hpp"
#include "lifetime/ending.hpp"
#include "lifetime/startup.hpp"

namespace vornel {

int run_program(Program& program) {
  EndCause cause = EndCause::normal;
  try {
    start_program(program);
    run_dialogue(program);
  } catch (RuntimeError error) {
    cause = error.kind == ErrorKind::brk       ? EndCause::brk
            : error.kind == ErrorKind::startup ? EndCause::startup_error
                                               : EndCause::error;
    // The report names the current request point, whatever location the error carried.
    error.location = program.request;
    write_report(program, error);
  }
  return end_program(program, cause);
}

}  // namespace vornel
