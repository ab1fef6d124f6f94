#pragma once

#include <cstdint>
#include <string_view>

#include "base/runtime_error.hpp"
#include "console/screen.hpp"
#include "lifetime/low_level_failure.hpp"
#include "platform/dos.hpp"

namespace vornel::lifetime {

// Writes the way reports are written: through DOS direct console output, one
// character at a time; after each CR LF the console's record of the cursor
// moves to the next row. It takes no memory, so it can report "Out of
// memory".
class ReportWriter {
 public:
  ReportWriter(platform::Dos& dos, console::Screen& screen) : dos_(dos), screen_(screen) {}

  void write(std::string_view text);
  void write_hex4(std::uint16_t value);

 private:
  platform::Dos& dos_;
  console::Screen& screen_;
  char last_ = 0;
};

// The report of a failure.
void write_report(platform::Dos& dos, console::Screen& screen, const base::RuntimeError& error);

// The text of a low-level failure, with its name.
void write_low_level_failure(platform::Dos& dos, console::Screen& screen, LowLevelFailure failure);

}  // namespace vornel::lifetime
