#pragma once

#include <optional>

namespace vornel::fields {

// Where the file side of the field scanner takes its bytes from: the next
// byte, or none at the end of the data; the last byte handed out can be put
// back once.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::optional<unsigned char> next_byte() = 0;
  virtual void put_back() = 0;
};

}  // namespace vornel::fields
