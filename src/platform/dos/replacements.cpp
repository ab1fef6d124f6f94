#include "platform/dos/replacements.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace vornel::platform::dos {

HostError Replacements::begin(OpenFile& file) {
  // A file with other names is written in place, so that they show the
  // new bytes too.
  if (file.links > 1) {
    file.written_in_place = true;
    return HostError::none;
  }
  HostResult<HostReplacement> made = files_.begin_replacement(*file.path, *file.host, false, false);
  // The file went stale on a network share since its open: another machine
  // removed it, and the page is made anew at its name.
  if (made.error == HostError::stale) {
    files_.look_afresh(*file.path);
    made = files_.begin_replacement(*file.path, std::nullopt, false, true);
  }
  switch (made.error) {
    case HostError::none:
      // The original's lock keeps out every other writer until the new
      // file has its name.
      file.original = std::exchange(file.host, made.value.opened.file);
      file.replacement = made.value;
      return HostError::none;
    case HostError::access_denied:
    case HostError::too_many_open:
    case HostError::not_found:
    case HostError::path_not_found:
      // The file itself may still be written.
      file.written_in_place = true;
      return HostError::none;
    case HostError::no_room:
      // Told as DOS tells a full disk: the writes fall short.
      file.unpublishable = true;
      return HostError::none;
    default:
      return made.error;
  }
}

std::optional<OpenFile> Replacements::create(const HostPath& path, bool read_only, bool over_gone) {
  const HostResult<HostReplacement> made =
      files_.begin_replacement(path, std::nullopt, read_only, over_gone);
  if (!made.ok()) return std::nullopt;
  OpenFile file;
  file.host = made.value.opened.file;
  file.reads = true;
  file.writes = true;
  file.identity = made.value.opened.status.identity;
  file.path = path;
  file.replacement = made.value;
  file.created = true;
  // No other program can reach it before it has its name, at the close.
  file.holds_lock = true;
  return file;
}

std::uint16_t Replacements::finish(OpenFile& file) {
  if (!file.replacement) {
    if (file.written_in_place && !names_written_file(file)) {
      return errors_.fail(dos_error::access_denied);
    }
    return dos_error::none;
  }
  if (file.unpublishable) {
    abandon(file);
    return dos_error::none;
  }
  const HostError published = files_.publish(*file.replacement);
  if (published == HostError::none) {
    file.replacement.reset();
    return dos_error::none;
  }
  // The name may not be taken from the file it names (a directory where
  // only a file's owner may replace it, a file that another holds open):
  // the file itself is written.
  if (published == HostError::access_denied || published == HostError::sharing_violation) {
    return write_in_place(file);
  }
  abandon(file);
  return errors_.write_failure(published, true);
}

void Replacements::abandon(OpenFile& file) {
  if (file.replacement) files_.abandon(*std::exchange(file.replacement, std::nullopt));
}

// The replacement's bytes, copied into the file that it was to replace (made
// now, for a created file); the replacement goes.
std::uint16_t Replacements::write_in_place(OpenFile& file) {
  HostFile target = 0;
  if (file.original) {
    target = *file.original;
  } else {
    const HostResult<HostOpened> made = files_.create(*file.path, false);
    if (!made.ok()) {
      abandon(file);
      return errors_.from_host(made.error);
    }
    target = made.value.file;
  }
  const HostFile replacement = *file.host;
  abandon(file);
  std::uint16_t error = dos_error::none;
  if (const HostError cut = files_.truncate(target, 0); cut != HostError::none) {
    error = errors_.write_failure(cut, true);
  } else {
    error = copy_into(replacement, target);
  }
  files_.close(replacement);
  file.host = target;
  file.original.reset();
  file.written_in_place = true;
  if (error) return error;
  return names_written_file(file) ? dos_error::none : errors_.fail(dos_error::access_denied);
}

std::uint16_t Replacements::copy_into(HostFile from, HostFile to) {
  std::array<std::uint8_t, 4096> block{};
  for (std::uint64_t at = 0;;) {
    const HostResult<std::size_t> got = files_.read(from, block, at);
    if (!got.ok()) return errors_.write_failure(got.error, true);
    if (got.value == 0) return dos_error::none;
    const std::span<const std::uint8_t> bytes(block.data(), got.value);
    const HostResult<std::size_t> put = files_.write(to, bytes, at);
    if (!put.ok() || put.value < got.value) {
      return errors_.write_failure(put.ok() ? HostError::no_room : put.error, true);
    }
    at += got.value;
  }
}

bool Replacements::names_written_file(const OpenFile& file) {
  return !file.path || files_.names(*file.path, *file.host);
}

std::optional<OpenFile> Replacements::take_created(const HostPath& path) {
  return take_first([&](const OpenFile& file) { return file.path == path; });
}

std::optional<OpenFile> Replacements::take_created(std::string_view dos_path) {
  return take_first([&](const OpenFile& file) { return file.dos_path == dos_path; });
}

std::optional<OpenFile> Replacements::take_first(
    const std::function<bool(const OpenFile&)>& wanted) {
  const auto found = std::ranges::find_if(created_, wanted);
  if (found == created_.end()) return std::nullopt;
  OpenFile file = std::move(*found);
  created_.erase(found);
  return file;
}

// A file that cannot be published is written in place; a failure then has
// no call left to be told by, and the file is as a failed write leaves it.
bool Replacements::publish_created() {
  if (created_.empty()) return false;
  for (OpenFile& file : std::exchange(created_, {})) {
    finish(file);
    files_.close(*file.host);
  }
  return true;
}

}  // namespace vornel::platform::dos
