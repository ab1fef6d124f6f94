#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>

namespace vornel::platform::posix {

// What the DOS hands over of the standard handles that are not the
// terminal: the writes of standard output, the reads of standard input, and
// the moment before any other file is touched (which may be the file of a
// standard handle).
class RedirectedStandardHandles {
 public:
  virtual ~RedirectedStandardHandles() = default;
  // Bytes written to standard output, all taken.
  virtual void write_output(std::span<const std::uint8_t> bytes) = 0;
  // Reads standard input as read(2) does, with whatever wait that takes:
  // the bytes read (0 at the end), or -1 with errno for a read that failed.
  virtual ssize_t read_input(std::span<std::uint8_t> into) = 0;
  // Before another file is read or written.
  virtual void before_other_files() = 0;
};

}  // namespace vornel::platform::posix
