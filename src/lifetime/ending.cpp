#include "lifetime/ending.hpp"

#include <string>

namespace vornel {

namespace {

constexpr std::string_view kModuleName = "VRNL11  ";
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
constexpr int kPauseRounds = 200;
constexpr int kPauseSteps = 1000;

// Writes through DOS direct console output; after each CR LF the console's
// record of the cursor moves to the next row.
void write_out(Program& program, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    program.platform.dos.direct_console_output(static_cast<std::uint8_t>(text[i]));
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') program.screen.next_row();
  }
}

std::string hex4(std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) s[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return s;
}

void close_channels(Program& program) {
  for (;;) {
    try {
      program.channels.close_all();
      return;
    } catch (const RuntimeError& error) {
      RuntimeError reported = error;
      reported.location = program.request;
      write_report(program, reported);
    }
  }
}

void key_prompt(Program& program) {
  write_out(program, "\r\n");
  write_out(program, kKeyPrompt);
  // A short idle pause, counted rather than timed.
  for (int round = 0; round < kPauseRounds; ++round) {
    volatile int countdown = kPauseSteps;
    while (countdown > 0) countdown = countdown - 1;
  }
  program.platform.dos.discard_and_read_character();
  write_out(program, "\r\n");
}

}  // namespace

void write_report(Program& program, const RuntimeError& error) {
  if (error.kind == ErrorKind::brk) {
    program.platform.dos.discard_type_ahead();
    write_out(program, error_text(error.kind, error.number));
    return;
  }
  std::string report = "\r\n";
  report += error_text(error.kind, error.number);
  if (error.kind != ErrorKind::startup) {
    report += " in ";
    report += "module ";
    report += kModuleName;
    report += " at address ";
    report += hex4(error.location.segment);
    report += ':';
    report += hex4(error.location.offset);
  }
  report += "\r\n";
  write_out(program, report);
}

int end_program(Program& program, EndCause cause) {
  close_channels(program);
  if ((cause == EndCause::error || cause == EndCause::brk) && program.screen.input_is_console() &&
      program.screen.output_is_console()) {
    key_prompt(program);
  }
  program.screen.give_back_cursor();
  program.platform.dos.set_break_checking(program.break_checking_at_start);
  return 0;
}

}  // namespace vornel
