#include "files/channels.hpp"

#include <algorithm>
#include <new>
#include <utility>

#include "base/runtime_error.hpp"
#include "files/file_names.hpp"

namespace vornel::files {

using base::raise_error;
using base::RuntimeError;
namespace err = base::err;
namespace de = platform::dos_error;

Channels::Channels(platform::Dos& dos) : dos_(dos) {}

Channel* Channels::find(int number) {
  const auto it = table_.find(number);
  return it == table_.end() ? nullptr : &it->second;
}

std::uint8_t Channels::access_error() {
  const std::optional<std::uint16_t> extended = platform::known_extended_error(dos_);
  return (extended == de::sharing_violation || extended == de::lock_violation)
             ? err::permission_denied
             : err::path_file_access_error;
}

void Channels::open(std::string_view name, int number, int record_length, ChannelMode mode) {
  const FullPath full = full_path(name, dos_);
  if (number <= 0 || number > 255) raise_error(err::bad_file_name_or_number);
  if (find(number)) raise_error(err::file_already_open);
  if (record_length != kDefaultRecordLength &&
      (record_length <= 0 || record_length > kMaxRecordLength)) {
    raise_error(err::illegal_function_call);
  }
  if (full.device) raise_error(err::device_unavailable);
  if (mode == ChannelMode::output) {
    for (const auto& [n, other] : table_) {
      if (other.path == full.path) raise_error(err::file_already_open);
    }
  }

  bool missing = false;
  const platform::DosPath path{full.path, full.written, full.relative};
  platform::Handle handle = open_existing(path, mode, missing);
  if (missing) handle = create_and_reopen(path);
  // No half-open channel remains: whatever fails after DOS gave the handle
  // gives the handle back. Memory running out there is error 7.
  try {
    Channel channel = make_record(number, mode, handle, record_length, full.path);
    check_device(channel);
    table_.emplace(number, std::move(channel));
  } catch (const std::bad_alloc&) {
    close_quietly(handle);
    raise_error(err::out_of_memory);
  } catch (...) {
    close_quietly(handle);
    throw;
  }
}

Channel Channels::make_record(int number, ChannelMode mode, platform::Handle handle,
                              int record_length, const std::string& path) {
  Channel channel;
  channel.number = static_cast<std::uint8_t>(number);
  channel.mode = mode;
  channel.handle = handle;
  channel.buffer.resize(record_length > 0 ? static_cast<std::size_t>(record_length)
                                          : kChannelBufferSize);
  channel.data_remain = mode == ChannelMode::input;
  channel.cut_pending = mode == ChannelMode::output;
  channel.path = path;
  return channel;
}

// A handle that DOS resolved to a character device makes a device channel:
// raw mode, a one-byte buffer, no cut.
void Channels::check_device(Channel& channel) {
  const auto info = dos_.device_information(channel.handle);
  if (!info.ok() || !(info.value & platform::device_bits::character_device)) return;
  const std::uint16_t raw = info.value | platform::device_bits::raw;
  if (dos_.set_device_information(channel.handle, raw) != de::none) {
    raise_error(err::device_io_error);
  }
  channel.device = true;
  channel.buffer.resize(1);
  channel.cut_pending = false;
}

// Closes a handle on the way out of a failure; a further failure of its own
// would only hide the first.
void Channels::close_quietly(platform::Handle handle) {
  try {
    dos_.close(handle);
  } catch (const RuntimeError&) {
  }
}

// Opens the file as it exists; for output, a missing file sets `missing`
// instead of failing.
platform::Handle Channels::open_existing(platform::DosPath path, ChannelMode mode, bool& missing) {
  const auto access = mode == ChannelMode::input ? platform::Access::read : platform::Access::write;
  const auto result = dos_.open(path, access);
  if (result.ok()) return result.value;
  switch (result.error) {
    case de::path_not_found:
      raise_error(err::path_not_found);
    case de::access_denied:
      raise_error(access_error());
    case de::file_not_found:
      if (mode == ChannelMode::output) {
        missing = true;
        return 0;
      }
      raise_error(err::file_not_found);
    case de::too_many_open_files:
      // No handle left is never a missing file, whatever the channel's mode.
      raise_error(err::too_many_files);
    default:
      raise_error(mode == ChannelMode::input ? err::file_not_found : err::too_many_files);
  }
}

// Creates a missing output file as an ordinary file, closes it and opens it
// again for writing, so that it is always held through the same kind of open.
platform::Handle Channels::create_and_reopen(platform::DosPath path) {
  const auto created = dos_.create(path, 0);
  if (!created.ok()) {
    if (created.error == de::access_denied) {
      const std::optional<std::uint16_t> extended = platform::known_extended_error(dos_);
      raise_error(!extended || extended == de::cannot_make_entry ? err::too_many_files
                                                                 : err::path_file_access_error);
    }
    raise_error(created.error == de::file_not_found ? err::file_not_found : err::too_many_files);
  }
  if (dos_.close(created.value) != de::none) raise_error(access_error());
  const auto reopened = dos_.open(path, platform::Access::write);
  if (reopened.ok()) return reopened.value;
  if (reopened.error == de::access_denied) raise_error(access_error());
  raise_error(reopened.error == de::file_not_found ? err::file_not_found : err::too_many_files);
}

void Channels::write_out(Channel& channel) {
  const bool device = channel.device;
  if (channel.cut_pending) {
    channel.cut_pending = false;
    try {
      const auto cut = dos_.write(channel.handle, {});
      if (!cut.ok()) raise_error(device ? err::device_io_error : access_error());
    } catch (...) {
      // The old content stays whole: no byte may follow a cut that was not
      // made, so the channel goes at once.
      drop(channel);
      throw;
    }
  }
  if (channel.position == 0) return;
  // The bytes are handed over before the call: a critical error inside it
  // leaves none waiting to be written a second time.
  const std::uint16_t waiting = std::exchange(channel.position, 0);
  const auto written = dos_.write(channel.handle, std::span(channel.buffer.data(), waiting));
  if (!written.ok()) raise_error(device ? err::device_io_error : access_error());
  if (written.value < waiting) {
    // A full disk: the channel goes at once, keeping what was written.
    drop(channel);
    raise_error(device ? err::device_io_error : err::disk_full);
  }
}

// Releases a channel and closes its handle, after a failure that leaves
// nothing more to be written to it.
void Channels::drop(Channel& channel) {
  const platform::Handle handle = channel.handle;
  release(channel.number);
  close_quietly(handle);
}

void Channels::close_channel(Channel& channel) {
  const int number = channel.number;
  const platform::Handle handle = channel.handle;
  const bool device = channel.device;
  if (channel.mode == ChannelMode::output && !channel.device) {
    try {
      write_out(channel);
    } catch (...) {
      // A failed write-out releases the channel before its error goes on.
      if (Channel* still_open = find(number)) drop(*still_open);
      throw;
    }
  }
  // Released first: a critical error in the close itself leaves no channel
  // for the ending to close again.
  release(number);
  const std::uint16_t closed = dos_.close(handle);
  if (closed != de::none) raise_error(device ? err::device_io_error : access_error());
}

void Channels::close(std::span<const int> numbers) {
  if (numbers.empty()) {
    close_all();
    return;
  }
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
    if (Channel* channel = find(*it)) close_channel(*channel);
  }
}

void Channels::close_all() {
  while (!table_.empty()) close_channel(table_.begin()->second);
}

}  // namespace vornel::files
