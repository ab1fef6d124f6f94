#pragma once

#include <string_view>

#include "base/print_ending.hpp"
#include "fields/byte_source.hpp"
#include "files/channels.hpp"

namespace vornel::files {

// A read operation on one input channel: selecting it refuses a channel that
// is not open (error 52) or is open for output (error 62); the selection
// lasts as long as the reader.
class ChannelReader : public fields::ByteSource {
 public:
  ChannelReader(Channels& channels, int number);

  // The next byte of the file, or none at its end or at its first 1Ah.
  std::optional<unsigned char> next_byte() override;
  void put_back() override { --channel_.position; }

 private:
  Channels& channels_;
  Channel& channel_;
};

// A print operation on one output channel: selecting it refuses a channel
// that is not open (error 52) or is open for input (error 54).
class ChannelWriter {
 public:
  ChannelWriter(Channels& channels, int number);

  // Writes the text's bytes unchanged, then CR LF for a line end. A line in a
  // file is never broken, however long.
  void print(std::string_view text, base::Ending ending);

 private:
  void write_byte(unsigned char byte);

  Channels& channels_;
  Channel& channel_;
};

}  // namespace vornel::files
