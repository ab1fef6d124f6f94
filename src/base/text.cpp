/*
 * Joins two texts after checking the summed length, so 32,767 characters pass and 32,768 raise
 * before anything is allocated.
 */
#include "base/text.hpp"

#include "base/runtime_error.hpp"

namespace vornel::base {

Text join(std::string_view first, std::string_view second) {
  if (first.size() + second.size() > kMaxTextLength) raise_error(err::illegal_function_call);
  Text result;
  result.reserve(first.size() + second.size());
  result.append(first);
  result.append(second);
  return result;
}

}  // namespace vornel::base
