#pragma once

#include <functional>

#include "base/runtime_error.hpp"

namespace vornel::testing {

// The number of the error that an operation raises, or 0 when it raises none.
inline int error_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const base::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace vornel::testing
