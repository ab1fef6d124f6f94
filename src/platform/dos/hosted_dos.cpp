#include "platform/dos/hosted_dos.hpp"

#include <algorithm>
#include <utility>

#include "base/text.hpp"

namespace vornel::platform::dos {

using base::upper;

namespace {

// The drive of a full path (0 is A), as a file's device information holds it.
std::uint8_t drive_of(DosPath path) {
  return static_cast<std::uint8_t>(upper(path.path[0]) - 'A');
}

// What an open or a create that met a file gone stale on a network share
// returns, for it to be made once more after a fresh lookup; never a DOS
// error.
constexpr std::uint16_t kLookAgain = 0xFFFF;

OpenFile opened(HostFile host, bool reads, bool writes) {
  OpenFile file;
  file.host = host;
  file.reads = reads;
  file.writes = writes;
  return file;
}

}  // namespace

HostedDos::HostedDos(HostFiles& files, Drives drives, ConsoleDevice& console, Machine& machine,
                     std::vector<std::string> environment, StandardStreams* standard)
    : files_(files),
      drives_(std::move(drives)),
      console_(console),
      errors_(machine),
      environment_(std::move(environment)),
      standard_(standard),
      replacements_(files, errors_) {}

// A created file held back for its open is whole, and is published; a file
// still open here was never closed by the program, which ended before it
// was written out, and its replacement is given up.
HostedDos::~HostedDos() {
  try {
    replacements_.publish_created();
  } catch (...) {
    // A hardware condition has no one left to be told to.
  }
  for (auto [handle, file] : handles_.files()) {
    replacements_.abandon(file);
    close_host_files(file);
  }
}

void HostedDos::close_host_files(const OpenFile& file) {
  if (file.original) files_.close(*file.original);
  if (file.host) files_.close(*file.host);
}

void HostedDos::before_other_files() {
  missing_.reset();
  if (standard_) standard_->before_other_files();
}

// A file that went stale on a network share between its lookup and its open
// or its lock (another machine removed or replaced it) is looked up and
// opened once more, as a program that knows such shares does; only a
// second time is it an error.
DosResult<Handle> HostedDos::open(DosPath path, Access access) {
  before_other_files();
  const DosResult<Handle> held = reopen(replacements_.take_created(path.path), access);
  if (held.value || held.error) return held;
  const DosResult<Handle> first = open_once(path, access, false);
  return first.error == kLookAgain ? open_once(path, access, true) : first;
}

// The next look at `path` asks the file system itself.
DosResult<Handle> HostedDos::look_again(const HostPath& path) {
  files_.look_afresh(path);
  return {0, kLookAgain};
}

DosResult<Handle> HostedDos::open_once(DosPath path, Access access, bool last_look) {
  Drive::Place place = drives_.locate(path);
  if (place.not_ready) return {0, errors_.critical_failure(critical::not_ready, true)};
  if (!place.device && (!place.error || place.error == dos_error::file_not_found)) {
    const DosResult<Handle> held = reopen(replacements_.take_created(place.host_path), access);
    if (held.value || held.error) return held;
  }
  if (replacements_.publish_created()) place = drives_.locate(path);
  if (place.error == dos_error::file_not_found) {
    missing_ = Missing{std::string(path.path), std::string(path.written), path.relative, place};
  }
  if (place.error) return {0, errors_.fail(place.error)};
  if (place.device) return open_device(*place.device);
  const bool write = access == Access::write;
  const HostResult<HostOpened> host = files_.open(place.host_path, write);
  if (host.error == HostError::stale && !last_look) return look_again(place.host_path);
  // Still stale when looked at again: the file is gone from the share, and
  // what is written goes to a new file that takes the name at the close.
  if (host.error == HostError::stale && write) {
    if (std::optional<OpenFile> made = replacements_.create(place.host_path, false, true)) {
      made->information = drive_of(path);
      made->created = false;
      return add(std::move(*made));
    }
  }
  if (!host.ok()) return {0, errors_.from_host(host.error)};
  const HostStatus& status = host.value.status;
  if (status.kind == HostKind::directory ||
      (write && status.kind == HostKind::regular && status.read_only)) {
    files_.close(host.value.file);
    return {0, errors_.fail(dos_error::access_denied)};
  }
  OpenFile file = opened(host.value.file, !write, write);
  file.information = information_of(status.kind, drive_of(path));
  if (status.kind == HostKind::regular) {
    file.identity = status.identity;
    file.links = status.links;
    file.path = place.host_path;
    // The file is given back before the refusal is told: a critical-error
    // handler may abandon the call there.
    const HostError refused = take_shared_file(file, access);
    // Still stale when looked at again: the share's client keeps the name of
    // a file that another machine removed. The file is gone, and no lock
    // can guard it; what is written goes to a new file that takes the name
    // at the close.
    if (refused == HostError::stale && last_look && write) return add(std::move(file));
    if (refused != HostError::none) {
      files_.close(host.value.file);
      if (refused == HostError::stale && !last_look) return look_again(place.host_path);
      return {0, sharing_refusal(refused)};
    }
  } else if (status.kind == HostKind::pipe && write) {
    file.line.emplace();
  }
  return add(std::move(file));
}

// A file opened for writing is locked against every other writer and reader
// until its close; one opened for reading only checks that no other program
// holds it. A file that this run holds already is its own to open again.
// Where the file system keeps no locks, the file is written all the same;
// a lock that cannot be taken for another reason (a failing disk, a file
// gone from a network share) refuses the open, so that nothing is written
// unguarded.
HostError HostedDos::take_shared_file(OpenFile& file, Access access) {
  if (handles_.holder(*file.identity)) return HostError::none;
  if (access == Access::read) {
    return files_.held_against_reading(*file.host) ? HostError::lock_held : HostError::none;
  }
  return take_write_lock(file);
}

// The file's lock, taken for this handle: where the file system keeps no
// locks, it is taken as held all the same.
HostError HostedDos::take_write_lock(OpenFile& file) {
  const HostError locked = files_.lock(*file.host);
  if (locked != HostError::none && locked != HostError::no_locks) return locked;
  file.holds_lock = true;
  return HostError::none;
}

// Another's lock is a sharing violation; any other failure is told as the
// host's error.
std::uint16_t HostedDos::sharing_refusal(HostError refused) {
  if (refused == HostError::lock_held) {
    return errors_.fail(dos_error::access_denied, dos_error::sharing_violation);
  }
  return errors_.from_host(refused);
}

// A device named in the path, which DOS serves itself: NUL takes everything
// and gives nothing, and CON is served by the console device.
DosResult<Handle> HostedDos::open_device(DosDevice device) {
  if (device == DosDevice::not_ready) {
    return {0, errors_.critical_failure(critical::not_ready, false)};
  }
  OpenFile file;
  file.reads = true;
  file.writes = true;
  file.console = device == DosDevice::console;
  file.information = device_bits::character_device | device_bits::null_device;
  return add(std::move(file));
}

// No number left is too many open files.
DosResult<Handle> HostedDos::add(OpenFile file) {
  OpenFile kept = file;
  const std::optional<Handle> handle = handles_.add(std::move(file));
  if (handle) return {*handle, dos_error::none};
  replacements_.abandon(kept);
  close_host_files(kept);
  return {0, errors_.fail(dos_error::too_many_open_files)};
}

// A created file that the run closed, `held`, is taken up again by the open
// of its name, as the create named it or where it lies on the host; none
// (handle 0, no error) when there is no such file. One created read-only
// may not be opened for writing, as any other read-only file.
DosResult<Handle> HostedDos::reopen(std::optional<OpenFile> held, Access access) {
  if (!held) return {0, dos_error::none};
  if (access == Access::write && held->replacement->opened.status.read_only) {
    replacements_.hold_created(std::move(*held));
    return {0, errors_.fail(dos_error::access_denied)};
  }
  held->reads = access == Access::read;
  held->writes = access == Access::write;
  held->position = 0;
  held->created = false;  // published at this handle's close
  return add(std::move(*held));
}

// A create that follows the open of the same name which found it missing
// (the way a file is made) goes by what that open found, and lists no
// directory again.
DosResult<Handle> HostedDos::create(DosPath path, std::uint8_t attributes) {
  std::optional<Missing> known = std::exchange(missing_, std::nullopt);
  if (known && (known->path != path.path || known->written != path.written ||
                known->relative != path.relative)) {
    known.reset();
  }
  before_other_files();
  replacements_.publish_created();
  const DosResult<Handle> first =
      create_once(path, attributes, known ? &known->place : nullptr, false);
  return first.error == kLookAgain ? create_once(path, attributes, nullptr, true) : first;
}

DosResult<Handle> HostedDos::create_once(DosPath path, std::uint8_t attributes,
                                         const Drive::Place* known, bool last_look) {
  const Drive::Place place = known ? *known : drives_.locate(path);
  if (place.not_ready) return {0, errors_.critical_failure(critical::not_ready, true)};
  if (place.error && place.error != dos_error::file_not_found) {
    return {0, errors_.fail(place.error)};
  }
  if (place.device) return open_device(*place.device);
  if (place.error == dos_error::file_not_found) {
    if (std::optional<OpenFile> made = replacements_.create(place.host_path, attributes & 0x01)) {
      made->information = drive_of(path);
      made->dos_path = path.path;
      return add(std::move(*made));
    }
  }
  const HostResult<HostOpened> host = files_.create(place.host_path, attributes & 0x01);
  if (host.error == HostError::stale && !last_look) return look_again(place.host_path);
  if (!host.ok()) {
    // No room for one more directory entry.
    if (host.error == HostError::no_room) {
      return {0, errors_.fail(dos_error::access_denied, dos_error::cannot_make_entry)};
    }
    return {0, errors_.from_host(host.error)};
  }
  const HostStatus& status = host.value.status;
  if (host.value.created) {
    OpenFile file = opened(host.value.file, true, true);
    file.information = drive_of(path);
    file.identity = status.identity;
    file.path = place.host_path;
    return add(std::move(file));
  }
  // A file there already is emptied, unless it may not be written or
  // another holds it.
  if (status.kind == HostKind::regular && status.read_only) {
    files_.close(host.value.file);
    return {0, errors_.fail(dos_error::access_denied)};
  }
  OpenFile file = opened(host.value.file, false, true);
  file.information = information_of(status.kind, drive_of(path));
  if (status.kind == HostKind::regular) {
    file.identity = status.identity;
    file.links = status.links;
    file.path = place.host_path;
  }
  if (const HostError error = empty_unless_held(file, status); error != HostError::none) {
    files_.close(host.value.file);
    if (error == HostError::stale && !last_look) return look_again(place.host_path);
    return {0, errors_.from_host(error)};
  }
  return add(std::move(file));
}

// A create empties a file that exists already, unless another program or
// another handle of this one holds it: then the file stays as it is, and the
// open that follows the create is refused. A lock that fails for another
// reason leaves the file as it is and refuses the create. The handle holds
// the file until its close, and the emptied file takes the name then.
HostError HostedDos::empty_unless_held(OpenFile& file, const HostStatus& status) {
  if (!file.identity || status.size == 0 || handles_.holder(*file.identity)) {
    return HostError::none;
  }
  const HostError locked = take_write_lock(file);
  if (locked == HostError::lock_held) return HostError::none;
  if (locked != HostError::none) return locked;
  if (const HostError error = replacements_.begin(file); error != HostError::none) return error;
  if (file.replacement || file.unpublishable) return HostError::none;
  return files_.truncate(*file.host, 0);
}

// The host's file through which a file is read and written: where the
// host's locks bind this run's own handles, the one that holds its lock.
HostFile HostedDos::io_file(const OpenFile& file) {
  if (file.holds_lock || !file.identity || !files_.locks_bind_own_handles()) return *file.host;
  if (const OpenFile* holder = handles_.holder(*file.identity)) return *holder->host;
  return *file.host;
}

// A handle that holds its file's lock closes while others of this run reach
// the same file: where the lock binds them too, the first of them takes over
// its host file, and the lock stands on.
void HostedDos::hand_on_lock(Handle closed) {
  OpenFile& holder = *handles_.find(closed);
  OpenFile* other = handles_.other_of(*holder.identity, closed);
  if (!other || !files_.locks_bind_own_handles()) return;
  files_.close(*other->host);
  other->host = std::exchange(holder.host, std::nullopt);
  other->holds_lock = true;
  holder.holds_lock = false;
}

std::uint16_t HostedDos::close(Handle handle) {
  missing_.reset();
  OpenFile* file = handles_.find(handle);
  if (!file) return handle <= 2 ? dos_error::none : errors_.fail(dos_error::invalid_handle);
  std::uint16_t error = dos_error::none;
  try {
    error = write_line_out(*file);
    if (file->created && file->replacement && !file->unpublishable) {
      // Held back for the open that follows, so that the name never shows
      // the file empty.
      replacements_.hold_created(std::move(*file));
      handles_.remove(handle);
      return error;
    }
    replacements_.publish_created();
    if (const std::uint16_t finished = replacements_.finish(*file); !error) error = finished;
  } catch (...) {
    replacements_.abandon(*file);
    close_host_files(*file);
    handles_.remove(handle);
    throw;
  }
  if (file->holds_lock && !file->original) hand_on_lock(handle);
  const std::optional<HostFile> host = file->host;
  if (file->original) files_.close(*file->original);
  handles_.remove(handle);
  // The host's file is gone whatever its close reports, so it is never
  // closed twice.
  if (!host) return error;
  const HostError closed = files_.close(*host);
  if (closed != HostError::none && closed != HostError::interrupted && !error) {
    return errors_.from_host(closed);
  }
  return error;
}

// Whether a standard handle is the console is asked of the host once: it
// changes only when the handle does, which no DOS call here does.
bool HostedDos::is_console(Handle handle) const {
  if (handle > 2) {
    const OpenFile* file = handles_.find(handle);
    return file && file->console;
  }
  if (!standard_) return false;
  std::optional<bool>& known = standard_is_console_[handle];
  if (!known) known = standard_->is_console(handle);
  return *known;
}

DosResult<std::uint16_t> HostedDos::read_other(Handle handle, std::span<std::uint8_t> into) {
  if (handle <= 2) return read_standard(handle, into);
  before_other_files();
  replacements_.publish_created();
  OpenFile* file = handles_.find(handle);
  if (!file) return {0, errors_.fail(dos_error::invalid_handle)};
  if (!file->reads) return {0, errors_.fail(dos_error::access_denied)};
  return read_file(*file, into);
}

std::optional<std::uint64_t> HostedDos::place_of(const OpenFile& file) const {
  if (!file.identity) return std::nullopt;
  return file.position;
}

// A file may be read for ever (a device that never ends) without waiting
// for input: what was asked from outside is served before each read, and
// after one that a request cut short.
DosResult<std::uint16_t> HostedDos::read_file(OpenFile& file, std::span<std::uint8_t> into) {
  if (!file.host) return {0, dos_error::none};
  for (;;) {
    console_.serve_requests();
    const HostResult<std::size_t> n = files_.read(io_file(file), into, place_of(file));
    if (n.error == HostError::interrupted) continue;
    if (!n.ok()) return {0, errors_.from_host(n.error, !file.is_device())};
    if (file.identity) file.position += n.value;
    return {static_cast<std::uint16_t>(n.value), dos_error::none};
  }
}

// Standard input waits for its input, in the standard handles' own way;
// what fails to come from a standard handle is refused, never a hardware
// condition.
DosResult<std::uint16_t> HostedDos::read_standard(Handle handle, std::span<std::uint8_t> into) {
  if (!standard_) return {0, errors_.fail(dos_error::invalid_handle)};
  if (handle == 0) {
    const std::optional<std::size_t> n = standard_->read_input(into);
    if (n) return {static_cast<std::uint16_t>(*n), dos_error::none};
    return {0, errors_.fail(dos_error::access_denied)};
  }
  before_other_files();
  for (;;) {
    console_.serve_requests();
    const HostResult<std::size_t> n = files_.read(standard_->host_file(handle), into, {});
    if (n.error == HostError::interrupted) continue;
    if (!n.ok()) return {0, errors_.fail(dos_error::access_denied)};
    return {static_cast<std::uint16_t>(n.value), dos_error::none};
  }
}

DosResult<std::uint16_t> HostedDos::write_other(Handle handle,
                                                std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_ && !bytes.empty()) {
    standard_->write_output(bytes);
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  before_other_files();
  if (handle <= 2) return write_standard(handle, bytes);
  replacements_.publish_created();
  OpenFile* file = handles_.find(handle);
  if (!file) return {0, errors_.fail(dos_error::invalid_handle)};
  if (!file->writes) return {0, errors_.fail(dos_error::access_denied)};
  if (bytes.empty()) return {0, cut(handle, *file)};
  if (file->line) return add_to_line(*file, bytes);
  std::size_t done = 0;
  const std::uint16_t error = put(*file, bytes, done);
  return {static_cast<std::uint16_t>(done), error};
}

// A standard handle that is not the console, written as it is: what it
// refuses is only returned, never a hardware condition, for what fails to
// reach redirected output is passed over. A write of nothing cuts a file
// there.
DosResult<std::uint16_t> HostedDos::write_standard(Handle handle,
                                                   std::span<const std::uint8_t> bytes) {
  if (!standard_) return {0, errors_.fail(dos_error::invalid_handle)};
  const HostFile host = standard_->host_file(handle);
  if (bytes.empty()) {
    if (files_.truncate(host, std::nullopt) != HostError::none) {
      return {0, errors_.fail(dos_error::access_denied)};
    }
    return {0, dos_error::none};
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    console_.serve_requests();
    const HostResult<std::size_t> n = files_.write(host, bytes.subspan(done), {});
    done += n.value;
    if (n.ok() && n.value > 0) continue;
    if (n.error == HostError::interrupted) continue;
    if (n.ok() || n.error == HostError::no_room) break;
    return {static_cast<std::uint16_t>(done), errors_.fail(dos_error::access_denied)};
  }
  return {static_cast<std::uint16_t>(done), dos_error::none};
}

// A write of nothing cuts the file at the current position (or extends it to
// there). A cut at the start of a file that only this handle reaches begins
// its replacement, so the old bytes stay for every reader until the close;
// elsewhere it is made at once, and a reader that meets the file between
// the cut and the bytes that follow finds it empty, never the new bytes
// over the old. A device or a pipe, which has no length, takes the cut as
// done.
std::uint16_t HostedDos::cut(Handle handle, OpenFile& file) {
  if (!file.host || !file.identity || file.unpublishable) return dos_error::none;
  if (file.position == 0 && file.path && !file.replacement && !file.written_in_place &&
      !handles_.other_of(*file.identity, handle)) {
    if (const HostError error = replacements_.begin(file); error != HostError::none) {
      return errors_.write_failure(error, true);
    }
    if (file.replacement || file.unpublishable) return dos_error::none;
  }
  if (!file.replacement) file.written_in_place = true;
  const HostError error = files_.truncate(io_file(file), file.position);
  if (error == HostError::none) return dos_error::none;
  return errors_.write_failure(error, true);
}

// Bytes for a pipe are collected up to the end of their line, so that the
// line reaches the reader in one write, which the pipe keeps whole up to
// the size the host gives: the lines of runs that write to it at the same
// moment never interleave.
DosResult<std::uint16_t> HostedDos::add_to_line(OpenFile& file,
                                                std::span<const std::uint8_t> bytes) {
  file.line->insert(file.line->end(), bytes.begin(), bytes.end());
  if (file.line->size() < files_.whole_pipe_write() &&
      std::ranges::find(bytes, '\n') == bytes.end()) {
    return {static_cast<std::uint16_t>(bytes.size()), dos_error::none};
  }
  const std::uint16_t error = write_line_out(file);
  return {static_cast<std::uint16_t>(error ? 0 : bytes.size()), error};
}

// The bytes collected for a pipe, written in one go; they are handed over
// before the call, so a failure never writes them twice.
std::uint16_t HostedDos::write_line_out(OpenFile& file) {
  if (!file.line || file.line->empty()) return dos_error::none;
  const std::vector<std::uint8_t> bytes = std::exchange(*file.line, {});
  std::size_t done = 0;
  return put(file, bytes, done);
}

// Writes `bytes` from `done` on, counting what is written into `done`. No
// room left (the disk, a quota, the file-size limit) ends it short, which is
// how DOS tells a full disk.
std::uint16_t HostedDos::put(OpenFile& file, std::span<const std::uint8_t> bytes,
                             std::size_t& done) {
  if (!file.host) {
    done = bytes.size();
    return dos_error::none;
  }
  // A replacement that cannot be published takes nothing more: the writes
  // fall short, as on a full disk.
  if (file.unpublishable) return dos_error::none;
  if (file.identity && !file.replacement) file.written_in_place = true;
  // A pipe or a device may take the bytes slowly, or wait for a reader for
  // ever: what was asked from outside is served before each write to it,
  // and after one that a request cut short. A file takes its bytes at once.
  const bool device = file.is_device();
  while (done < bytes.size()) {
    if (device) console_.serve_requests();
    const HostResult<std::size_t> n =
        files_.write(io_file(file), bytes.subspan(done), place_of(file));
    done += n.value;
    if (file.identity) file.position += n.value;
    if (n.ok() && n.value > 0) continue;
    if (n.error == HostError::interrupted) continue;
    if (file.replacement) file.unpublishable = true;
    if (n.ok() || n.error == HostError::no_room) break;
    return errors_.write_failure(n.error, !device);
  }
  return dos_error::none;
}

// Bytes written one by one to redirected standard output would each be
// added to its buffer, which can take them all at once.
void HostedDos::write_each(Handle handle, std::span<const std::uint8_t> bytes) {
  if (handle == 1 && standard_ && !is_console(1)) {
    standard_->write_output(bytes);
  } else {
    Dos::write_each(handle, bytes);
  }
}

// A character device is NUL to DOS, a pipe a character device whose bytes
// pass through, a file the number of its drive.
std::uint16_t HostedDos::information_of(HostKind kind, std::uint8_t drive) const {
  if (kind == HostKind::character_device) {
    return device_bits::character_device | device_bits::null_device;
  }
  if (kind == HostKind::pipe) return device_bits::character_device;
  return drive;
}

// What a file opened here is was seen at its open.
DosResult<std::uint16_t> HostedDos::other_information(Handle handle) {
  if (const OpenFile* file = handles_.find(handle)) return {file->information, dos_error::none};
  if (handle > 2 || !standard_) return {0, errors_.fail(dos_error::invalid_handle)};
  const HostResult<HostStatus> status = files_.status(standard_->host_file(handle));
  if (!status.ok()) return {0, errors_.fail(dos_error::invalid_handle)};
  return {information_of(status.value.kind, current_drive()), dos_error::none};
}

std::uint16_t HostedDos::set_device_information(Handle handle, std::uint16_t) {
  if (handles_.find(handle)) return dos_error::none;
  if (handle <= 2 && standard_ && files_.status(standard_->host_file(handle)).ok()) {
    return dos_error::none;
  }
  return errors_.fail(dos_error::invalid_handle);
}

DosResult<std::string> HostedDos::current_directory(std::uint8_t drive) {
  const int letter = 'A' + (drive == 0 ? current_drive() : drive - 1);
  if (letter > 'Z') return {{}, errors_.fail(dos_error::invalid_drive)};
  std::optional<std::string> current = drives_.current_directory(static_cast<char>(letter));
  if (!current) return {{}, errors_.fail(dos_error::invalid_drive)};
  return {std::move(*current), dos_error::none};
}

}  // namespace vornel::platform::dos
