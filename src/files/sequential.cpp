/*
 * Moves bytes between an open channel's buffer and its file or device, one read or print operation
 * at a time. Reader and writer both pass through select, which checks number and mode, then keep a
 * reference to the channel, so its position, column and data_remain flag carry over from one
 * operation to the next.
 */
#include "files/sequential.hpp"

#include "base/runtime_error.hpp"

namespace vornel::files {

using base::Ending;
using base::raise_error;
namespace err = base::err;

namespace {

Channel& select(Channels& channels, int number, ChannelMode wanted, std::uint8_t wrong_mode) {
  Channel* channel = (number > 0 && number <= 255) ? channels.find(number) : nullptr;
  if (!channel) raise_error(err::bad_file_name_or_number);
  if (channel->mode != wanted) raise_error(wrong_mode);
  return *channel;
}

constexpr unsigned char kEndOfData = 0x1A;

}  // namespace

ChannelReader::ChannelReader(Channels& channels, int number)
    : channels_(channels),
      channel_(select(channels, number, ChannelMode::input, err::input_past_end)) {}

std::optional<unsigned char> ChannelReader::next_byte() {
  if (!channel_.data_remain) return std::nullopt;
  // Refilled only when every byte has been handed out, so a returned byte leaves position at 1 or
  // more and one put_back stays inside the buffer.
  if (channel_.position == channel_.filled) {
    platform::Dos& dos = channels_.dos();
    const auto got = dos.read(channel_.handle, channel_.buffer);
    if (!got.ok()) {
      raise_error(channel_.device ? err::device_io_error : channels_.access_error());
    }
    if (got.value == 0) {
      channel_.data_remain = false;
      return std::nullopt;
    }
    channel_.filled = got.value;
    channel_.position = 0;
  }
  const unsigned char byte = channel_.buffer[channel_.position++];
  if (byte == kEndOfData && !channel_.device) {
    // Position stays on the mark, so the mark is not handed out; on a device 1Ah is an ordinary
    // byte.
    --channel_.position;
    channel_.data_remain = false;
    return std::nullopt;
  }
  return byte;
}

ChannelWriter::ChannelWriter(Channels& channels, int number)
    : channels_(channels),
      channel_(select(channels, number, ChannelMode::output, err::bad_file_mode)) {}

void ChannelWriter::print(std::string_view text, Ending ending) {
  for (unsigned char byte : text) write_byte(byte);
  if (ending == Ending::line_end) {
    write_byte('\r');
    write_byte('\n');
  }
  if (channel_.device) channels_.write_out(channel_);
}

void ChannelWriter::write_byte(unsigned char byte) {
  if (channel_.device && byte == kEndOfData) return;
  if (channel_.position == channel_.buffer.size()) channels_.write_out(channel_);
  channel_.buffer[channel_.position++] = byte;
  // A, B, CR, LF takes the column from 0 to 1, 2 and back to 0: LF and other control bytes leave
  // it alone.
  if (byte == '\r') {
    channel_.column = 0;
  } else if (byte >= 0x20) {
    ++channel_.column;
  }
}

}  // namespace vornel::files
