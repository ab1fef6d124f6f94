#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/dos.hpp"
#include "platform/dos/host_files.hpp"

namespace vornel::platform::dos {

// The standard handles of the process as a host gives them to its DOS:
// which of them are the console, and what becomes of those that are not:
// the writes of standard output, the reads of standard input, and the
// moment before any other file is touched (which may be the file of a
// standard handle).
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Whether standard handle 0, 1 or 2 is the console.
  virtual bool is_console(Handle handle) = 0;
  // The host's file of standard handle 0, 1 or 2.
  virtual HostFile host_file(Handle handle) = 0;
  // Bytes written to standard output, all taken.
  virtual void write_output(std::span<const std::uint8_t> bytes) = 0;
  // Reads standard input, with whatever wait that takes: the bytes read (0
  // at the end of the data); none when the read failed.
  virtual std::optional<std::size_t> read_input(std::span<std::uint8_t> into) = 0;
  // Before another file is read or written.
  virtual void before_other_files() = 0;
};

}  // namespace vornel::platform::dos
