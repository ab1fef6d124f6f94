/*
 * Turns failures into text on the console, through a ReportWriter that each report makes for
 * itself. Run-time errors take their text from error_text, low-level failures from a table here.
 */
#include "lifetime/reports.hpp"

#include <array>

namespace vornel::lifetime {

using base::error_text;
using base::ErrorKind;
using base::RuntimeError;
using console::Screen;

namespace {

constexpr std::string_view kModuleName = "VRNL11  ";

struct LowLevelText {
  std::string_view name;
  std::string_view text;
};

// In the order of LowLevelFailure.
constexpr LowLevelText kLowLevelTexts[] = {
    {"R6000", "- stack overflow"},
    {"R6002", "- floating point not loaded"},
    {"R6003", "- integer divide by 0"},
};

}  // namespace

void ReportWriter::write(std::string_view text) {
  for (char c : text) {
    dos_.direct_console_output(static_cast<std::uint8_t>(c));
    // The last character outlives the call, so a CR that ends one write and an LF that begins the
    // next still count as one line end.
    if (c == '\n' && last_ == '\r') screen_.next_row();
    last_ = c;
  }
}

void ReportWriter::write_hex4(std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::array<char, 4> digits{};
  // Fills from the right, lowest digit first: 0F62h gives 2, 6, F, 0 and reads 0F62, leading zero
  // kept.
  for (int i = 3; i >= 0; --i, value >>= 4)
    digits[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  write({digits.data(), digits.size()});
}

void write_report(platform::Dos& dos, Screen& screen, const RuntimeError& error) {
  ReportWriter out(dos, screen);
  if (error.kind == ErrorKind::brk) {
    // A break throws away waiting keys and shows its text alone, with no address and no line ends
    // added.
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

void write_low_level_failure(platform::Dos& dos, Screen& screen, LowLevelFailure failure) {
  // The enumerator's value is the row index, so a new failure needs its row in the same position.
  const LowLevelText& t = kLowLevelTexts[static_cast<std::size_t>(failure)];
  ReportWriter out(dos, screen);
  out.write("\r\n");
  out.write("run-time error ");
  out.write(t.name);
  out.write("\r\n");
  out.write(t.text);
  out.write("\r\n");
}

}  // namespace vornel::lifetime
