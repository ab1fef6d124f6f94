#include "lifetime/ending.hpp"

#include <array>

namespace vornel {

namespace {

constexpr std::string_view kModuleName = "VRNL11  ";
constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
constexpr int kPauseRounds = 200;
constexpr int kPauseSteps = 1000;

// Writes through DOS direct console output; after each CR LF the console's
// record of the cursor moves to the next row.
class ReportWriter {
 public:
  ReportWriter(platform::Dos& dos, Screen& screen) : dos_(dos), screen_(screen) {}

  void write(std::string_view text) {
    for (char c : text) {
      dos_.direct_console_output(static_cast<std::uint8_t>(c));
      if (c == '\n' && last_ == '\r') screen_.next_row();
      last_ = c;
    }
  }

  void write_hex4(std::uint16_t value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::array<char, 4> digits{};
    for (int i = 3; i >= 0; --i, value >>= 4)
      digits[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    write({digits.data(), digits.size()});
  }

 private:
  platform::Dos& dos_;
  Screen& screen_;
  char last_ = 0;
};

void close_channels(const EndingContext& context) {
  for (;;) {
    try {
      context.channels.close_all();
      return;
    } catch (const RuntimeError& error) {
      RuntimeError reported = error;
      reported.location = context.request;
      write_report(context.dos, context.screen, reported);
    }
  }
}

void key_prompt(platform::Dos& dos, Screen& screen) {
  ReportWriter out(dos, screen);
  out.write("\r\n");
  out.write(kKeyPrompt);
  // A short idle pause, counted rather than timed.
  for (int round = 0; round < kPauseRounds; ++round) {
    volatile int countdown = kPauseSteps;
    while (countdown > 0) countdown = countdown - 1;
  }
  dos.discard_and_read_character();
  out.write("\r\n");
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

void write_report(platform::Dos& dos, Screen& screen, const RuntimeError& error) {
  ReportWriter out(dos, screen);
  if (error.kind == ErrorKind::brk) {
    dos.discard_type_ahead();
    out.write(error_text(error.kind, error.number));
    return;
  }
  out.write("\r\n");
  out.write(error_text(error.kind, error.number));
  if (error.kind != ErrorKind::startup) {
    out.write(" in ");
    out.write("module ");
    out.write(kModuleName);
    out.write(" at address ");
    out.write_hex4(error.location.segment);
    out.write(":");
    out.write_hex4(error.location.offset);
  }
  out.write("\r\n");
}

int end_program(const EndingContext& context, EndCause cause, const TakenOver& taken) {
  close_channels(context);
  if ((cause == EndCause::error || cause == EndCause::brk) && context.screen.input_is_console() &&
      context.screen.output_is_console()) {
    key_prompt(context.dos, context.screen);
  }
  context.screen.give_back_cursor();
  context.dos.set_break_checking(taken.break_checking);
  return 0;
}

}  // namespace vornel
