#include "lifetime/ending.hpp"

#include "lifetime/reports.hpp"

namespace vornel::lifetime {

using base::ErrorKind;
using base::RuntimeError;
using console::Screen;

namespace {

namespace vn = platform::vector_number;

constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
constexpr int kPauseRounds = 200;
constexpr int kPauseSteps = 1000;
constexpr std::uint8_t kTimerLine = 0x01;  // interrupt line 0
constexpr std::uint8_t kSentStatus = 0;
constexpr std::uint8_t kNotSentStatus = 1;
constexpr std::uint8_t kLowLevelStatus = 255;

// Every channel is closed, whatever fails; a run tells one report, so a
// failure to close is reported only when none was before.
void close_channels(const EndingContext& context, RunOutcome& outcome) {
  for (;;) {
    try {
      context.channels.close_all();
      return;
    } catch (const RuntimeError& error) {
      if (outcome.reported) continue;
      RuntimeError reported = error;
      reported.location = context.request;
      write_report(context.platform.dos, context.screen, reported);
      outcome.reported = reported;
    }
  }
}

void key_prompt(platform::Dos& dos, Screen& screen) {
  ReportWriter out(dos, screen);
  out.write("\r\n");
  out.write(kKeyPrompt);
  // A short idle pause, counted rather than timed.
  for (int round = 0; round < kPauseRounds; ++round) {
    // Volatile keeps the compiler from removing a loop that has no other effect.
    volatile int countdown = kPauseSteps;
    while (countdown > 0) countdown = countdown - 1;
  }
  dos.discard_and_read_character();
  out.write("\r\n");
}

// With the timer line masked: 1Ch back, 09h from its copy in EFh, then EFh
// and F0h back.
void give_back_keyboard_and_timer(platform::Machine& machine, const KeyboardAndTimer& saved) {
  machine.set_interrupt_mask(machine.interrupt_mask() | kTimerLine);
  machine.set_vector(vn::timer_tick, saved.timer_tick);
  // EFh still holds the keyboard vector copied at start-up, so it must be read before the next
  // step overwrites it.
  machine.set_vector(vn::keyboard, machine.vector(vn::keyboard_copy));
  machine.set_vector(vn::keyboard_copy, saved.keyboard_copy);
  machine.set_vector(vn::timer_copy, saved.timer_copy);
  machine.set_interrupt_mask(machine.interrupt_mask() & ~kTimerLine);
}

void give_back(platform::Machine& machine, const std::vector<SavedVector>& saved) {
  for (const SavedVector& v : saved) machine.set_vector(v.number, v.vector);
}

}  // namespace

EndCause end_cause_of(const RuntimeError& error) {
  switch (error.kind) {
    case ErrorKind::brk:
      return EndCause::brk;
    case ErrorKind::startup:
      return EndCause::startup_error;
    default:
      return EndCause::error;
  }
}

std::uint8_t exit_status(EndCause cause, const RunOutcome& outcome) {
  if (cause == EndCause::low_level_failure) return kLowLevelStatus;
  if (outcome.reported) {
    switch (outcome.reported->kind) {
      case ErrorKind::numbered:
        return outcome.reported->number;
      case ErrorKind::brk:
        return kNotSentStatus;
      default:
        return kLowLevelStatus;
    }
  }
  return outcome.message_sent ? kSentStatus : kNotSentStatus;
}

int end_program(const EndingContext& context, EndCause cause, const StartupRecord& record,
                RunOutcome outcome) {
  platform::Machine& machine = context.platform.machine;
  close_channels(context, outcome);
  if ((cause == EndCause::error || cause == EndCause::brk) && record.console_tested &&
      context.screen.input_is_console() && context.screen.output_is_console()) {
    key_prompt(context.platform.dos, context.screen);
  }
  context.screen.give_back_cursor();
  if (record.keyboard_and_timer) give_back_keyboard_and_timer(machine, *record.keyboard_and_timer);
  if (record.break_checking) context.platform.dos.set_break_checking(*record.break_checking);
  give_back(machine, record.traps);
  give_back(machine, record.floating_point);
  if (record.divide_fault) machine.set_vector(vn::divide_fault, *record.divide_fault);
  const std::uint8_t status = exit_status(cause, outcome);
  machine.end(status);
  return status;
}

}  // namespace vornel::lifetime
