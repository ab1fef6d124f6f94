#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"

namespace vornel::files {

enum class ChannelMode : std::uint8_t { input = 1, output = 2 };

inline constexpr int kDefaultRecordLength = -1;
// The counters of a buffer are 16-bit, as is what one DOS read or write moves.
inline constexpr int kMaxRecordLength = 0xFFFF;
inline constexpr std::uint16_t kChannelBufferSize = 512;

// The record of one open file.
struct Channel {
  std::uint8_t number = 0;
  ChannelMode mode = ChannelMode::input;
  platform::Handle handle = 0;
  bool device = false;
  std::vector<std::uint8_t> buffer;  // its size is the capacity
  std::uint16_t position = 0;        // input: next byte; output: bytes waiting
  std::uint16_t filled = 0;          // input: valid bytes in the buffer
  bool data_remain = false;
  bool cut_pending = false;
  std::uint8_t column = 0;  // a file's lines have no width limit
  std::string path;
};

// The table of open channels, and the DOS work of opening, writing out and
// closing them, with every refusal turned into its numbered error.
class Channels {
 public:
  explicit Channels(platform::Dos& dos);
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // A record length other than the default is the size of the channel's
  // buffer, 1 to kMaxRecordLength (error 5 otherwise).
  void open(std::string_view name, int number, int record_length, ChannelMode mode);
  Channel* find(int number);
  // Puts the waiting bytes of an output channel on the disk.
  void write_out(Channel& channel);
  // Closes the listed channels, last listed first; numbers not open are
  // passed over. An empty list closes every channel.
  void close(std::span<const int> numbers);
  void close_all();
  platform::Dos& dos() { return dos_; }

  // The error for a refusal of DOS when access was denied: a sharing or lock
  // violation is "Permission denied", anything else "Path/File access error".
  std::uint8_t access_error();

 private:
  platform::Handle open_existing(platform::DosPath path, ChannelMode mode, bool& missing);
  platform::Handle create_and_reopen(platform::DosPath path);
  Channel make_record(int number, ChannelMode mode, platform::Handle handle, int record_length,
                      const std::string& path);
  void check_device(Channel& channel);
  void close_quietly(platform::Handle handle);
  void drop(Channel& channel);
  void close_channel(Channel& channel);
  void release(int number) { table_.erase(number); }

  platform::Dos& dos_;
  std::map<int, Channel> table_;
};

}  // namespace vornel::files
