#pragma once

#include <string>

#include "base/text.hpp"
#include "console/screen.hpp"
#include "platform/platform.hpp"

namespace vornel::console {

inline constexpr std::size_t kMaxLine = 255;
// Typed characters wait, at most this many, to go into the line together.
inline constexpr std::size_t kMaxPending = 16;

// Takes one line from the operator, echoed and edited in place from where
// the cursor stands, or from redirected standard input.
class LineEditor {
 public:
  LineEditor(platform::Platform platform, Screen& screen);

  // Returns the line when Enter (or a CR byte) is taken. Ctrl-C and
  // Ctrl-Break raise the break; the end of redirected input raises error 62.
  base::Text read_line();

 private:
  class Session;
  platform::Platform platform_;
  Screen& screen_;
};

}  // namespace vornel::console
