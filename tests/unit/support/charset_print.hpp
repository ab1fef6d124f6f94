#pragma once

// Character sets by name in test names and failure messages.

#include <ostream>

#include "platform/terminal/charset.hpp"

namespace vornel::platform::terminal {

inline void PrintTo(Charset charset, std::ostream* out) {
  switch (charset) {
    case Charset::utf8:
      *out << "utf8";
      return;
    case Charset::latin1:
      *out << "latin1";
      return;
    case Charset::latin9:
      *out << "latin9";
      return;
    case Charset::ascii:
      *out << "ascii";
      return;
  }
}

}  // namespace vornel::platform::terminal
