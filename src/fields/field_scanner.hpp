#pragma once

#include <cstddef>
#include <string_view>

#include "base/text.hpp"
#include "base/text_storage.hpp"
#include "fields/byte_source.hpp"

namespace vornel::fields {

// What stands behind a field of a typed line.
enum class After { comma, end_of_line, other };

struct LineField {
  base::Text text;
  std::size_t position = 0;  // behind the field (behind its comma, if any)
  After after = After::end_of_line;
};

// The text field of a typed line that begins at position, and the byte
// behind it for the caller's check.
LineField text_field_of_line(std::string_view line, std::size_t position);

// The next text field of a file. Error 62 when the data end before a field
// begins; the field is collected in the text storage (error 14 when it does
// not fit, error 5 beyond the longest text).
base::Text text_field(ByteSource& bytes, base::TextStorage& storage);

// The next numeric field of a file, in single precision. Error 62 as above,
// and the errors of the number conversion.
float number_field(ByteSource& bytes, base::TextStorage& storage);

}  // namespace vornel::fields
