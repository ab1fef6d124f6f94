/*
 * Answers host file calls from a tree of shared entries, where a path is resolved name by name and
 * an open handle keeps its own reference to the entry it reached. An entry taken out of its
 * directory therefore stays readable and writable through its handles. Calls that a test can make
 * fail ask fault() before they touch the tree, so a planned failure changes nothing, except that a
 * close still closes. A replacement begins as a separate entry under a temporary name and ends by
 * ticket, either published over the old name or abandoned.
 */
#include "platform/sim/memory_files.hpp"

#include <algorithm>
#include <utility>

namespace vornel::platform::sim {

using dos::HostError;
using dos::HostKind;
using dos::HostPath;

namespace {

// The names between the slashes, the empty ones left out.
std::vector<std::string> split(std::string_view slashed) {
  // "/a//b/" gives "a" and "b". The loop also runs with start equal to the size, where the search
  // finds nothing and the empty rest is dropped.
  std::vector<std::string> names;
  for (std::size_t start = 0, end = 0; start <= slashed.size(); start = end + 1) {
    end = std::min(slashed.find('/', start), slashed.size());
    if (end > start) names.emplace_back(slashed.substr(start, end - start));
  }
  return names;
}

}  // namespace

// The root entry comes from its member initializer and keeps number 0; entries made later count
// from 1, so no two share a number.
MemoryFiles::MemoryFiles()
    : working_(HostPath{}),
      drives_{{.letter = 'C', .root = {}, .current = std::nullopt, .always_there = true}} {}

HostPath MemoryFiles::path(std::string_view slashed) {
  return {"", split(slashed)};
}

// Names are compared byte for byte, so "A" and "a" are two entries. The result is null when the
// directory has no such name.
std::shared_ptr<MemoryFiles::Entry> MemoryFiles::child(const Entry& directory,
                                                       std::string_view name) {
  for (const auto& [own, entry] : directory.children) {
    if (own == name) return entry;
  }
  return nullptr;
}

void MemoryFiles::unlink(Entry& directory, std::string_view name) {
  std::erase_if(directory.children, [&](const auto& named) {
    if (named.first != name) return false;
    // The entry may outlive its place in the tree through a handle or an anchor; this mark is how
    // status() and names() learn that it has gone.
    named.second->linked = false;
    return true;
  });
}

// A path anchored at a directory held since the start is found from there.
std::shared_ptr<MemoryFiles::Entry> MemoryFiles::find(const HostPath& path) const {
  // The tree has only the unnamed volume, so a path on another one finds nothing.
  if (!path.volume.empty()) return nullptr;
  std::shared_ptr<Entry> entry = root_;
  std::size_t first = 0;
  // Callers such as missing() drop the last name without adjusting the anchor, so it may exceed
  // the number of names left and has to be clamped.
  const std::size_t anchor = std::min(path.anchor, path.names.size());
  const std::vector<std::string> way(path.names.begin(),
                                     path.names.begin() + static_cast<std::ptrdiff_t>(anchor));
  // The held entry is used even if its directory has since been moved or removed, which is the
  // point of anchoring. Without one, the walk starts at the root.
  if (const auto held = anchors_.find(way); held != anchors_.end()) {
    entry = held->second;
    first = anchor;
  }
  for (std::size_t i = first; i < path.names.size(); ++i) {
    const std::string& name = path.names[i];
    // This is tested before the "." case, so "file/." is not found when "file" is a regular file.
    // ".." has no special meaning here; directory_of() resolves it beforehand.
    if (entry->kind != HostKind::directory) return nullptr;
    if (name == ".") continue;
    entry = child(*entry, name);
    if (!entry) return nullptr;
  }
  return entry;
}

// Walks from the root and adds what is missing. Only the last name gets the given kind: for
// "a/b/c" as a regular file, a and b become directories. An entry that exists is returned with its
// kind and contents unchanged, and no names at all give the root.
MemoryFiles::Entry& MemoryFiles::make(const std::vector<std::string>& names, HostKind kind) {
  std::shared_ptr<Entry> entry = root_;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::shared_ptr<Entry> next = child(*entry, names[i]);
    if (!next) {
      next = std::make_shared<Entry>();
      next->kind = i + 1 == names.size() ? kind : HostKind::directory;
      next->number = next_number_++;
      entry->children.emplace_back(names[i], next);
    }
    entry = next;
  }
  return *entry;
}

// Meant for a path that find() has already failed to resolve. With only directory "a" in the tree,
// "a/x" gives not_found and "b/x" gives path_not_found.
HostError MemoryFiles::missing(const HostPath& path) const {
  HostPath directory = path;
  if (!directory.names.empty()) directory.names.pop_back();
  const std::shared_ptr<Entry> found = find(directory);
  return found && found->kind == HostKind::directory ? HostError::not_found
                                                     : HostError::path_not_found;
}

// An existing file keeps its entry and number, so handles already open on it see the new bytes.
void MemoryFiles::write_file(std::string_view slashed, std::string_view bytes, bool read_only) {
  Entry& file = make(split(slashed), HostKind::regular);
  file.bytes = bytes;
  file.read_only = read_only;
}

std::optional<std::string> MemoryFiles::read_file(std::string_view slashed) const {
  const std::shared_ptr<Entry> file = find(path(slashed));
  if (!file || file->kind != HostKind::regular) return std::nullopt;
  return file->bytes;
}

bool MemoryFiles::exists(std::string_view slashed) const {
  return find(path(slashed)) != nullptr;
}

void MemoryFiles::anchor(const HostPath& directory) {
  HostPath whole = directory;
  // With the anchor cleared, the directory is looked up from the root as the tree stands now, not
  // through an entry held earlier. A directory that is not found leaves any earlier anchor in
  // place.
  whole.anchor = 0;
  if (std::shared_ptr<Entry> found = find(whole)) anchors_[directory.names] = std::move(found);
}

void MemoryFiles::move(std::string_view from, std::string_view to) {
  HostPath source = path(from);
  const std::string name = source.names.back();
  source.names.pop_back();
  // Held here before the erase below, which may drop the directory's reference; otherwise the
  // entry could be destroyed before it is placed again.
  const std::shared_ptr<Entry> entry = find(path(from));
  const std::shared_ptr<Entry> out_of = find(source);
  HostPath target = path(to);
  const std::string new_name = target.names.back();
  target.names.pop_back();
  const std::shared_ptr<Entry> into = find(target);
  // Not unlink(), because the entry stays in the tree and must keep its linked mark. It goes to
  // the end of the target's order, even when moved within one directory.
  std::erase_if(out_of->children, [&](const auto& named) { return named.first == name; });
  into->children.emplace_back(new_name, entry);
}

void MemoryFiles::remove(std::string_view slashed) {
  HostPath directory = path(slashed);
  const std::string name = directory.names.back();
  directory.names.pop_back();
  if (const std::shared_ptr<Entry> found = find(directory)) unlink(*found, name);
}

// This view passes over the unlisted mark and the listing cut, which affect list() alone.
std::vector<std::string> MemoryFiles::names_in(std::string_view directory) const {
  std::vector<std::string> names;
  if (const std::shared_ptr<Entry> found = find(path(directory))) {
    for (const auto& [name, entry] : found->children) names.push_back(name);
  }
  return names;
}

void MemoryFiles::add_drive(dos::HostDrive drive) {
  std::erase_if(drives_, [&](const dos::HostDrive& had) { return had.letter == drive.letter; });
  drives_.push_back(std::move(drive));
}

std::optional<HostError> MemoryFiles::fault(Primitive primitive) {
  // A call is counted whether or not it is to fail. Extracting the plan makes it serve one call
  // only; a second plan set before that call replaces the first.
  ++calls_[primitive];
  const auto failure = failures_.extract(primitive);
  return failure ? std::optional(failure.mapped()) : std::nullopt;
}

// The pointer leads into a map node, so opening or closing other handles leaves it valid, but
// closing this one ends it. A handle that is not open gives null.
MemoryFiles::Open* MemoryFiles::handle(dos::HostFile file) {
  const auto found = opened_.find(file);
  return found == opened_.end() ? nullptr : &found->second;
}

// Another handle of this process that holds the lock is another holder too.
bool MemoryFiles::held_by_another(const Open& open) const {
  // A handle is told from the others by its address, so the argument must be the element in
  // opened_ itself; a copy would count its own lock as another's.
  return open.entry->held_elsewhere || std::ranges::any_of(opened_, [&](const auto& other) {
           return &other.second != &open && other.second.locked && other.second.entry == open.entry;
         });
}

dos::HostResult<dos::HostOpened> MemoryFiles::opened(const std::shared_ptr<Entry>& entry,
                                                     bool write, bool created) {
  const dos::HostFile file = next_handle_++;
  // The handle must be in the table before the next line, because status() looks it up there.
  // Numbers only go up, so a closed handle's number does not come back for a later file.
  opened_[file] = Open{.entry = entry, .write = write};
  return {{.file = file, .status = status(file).value, .created = created}, HostError::none};
}

// A directory may be opened for reading, as on POSIX.
dos::HostResult<dos::HostOpened> MemoryFiles::open(const HostPath& path, bool write) {
  if (const auto error = fault(Primitive::open)) return {{}, *error};
  const std::shared_ptr<Entry> entry = find(path);
  if (!entry) return {{}, missing(path)};
  if (write && entry->kind == HostKind::directory) return {{}, HostError::access_denied};
  return opened(entry, write, false);
}

dos::HostResult<dos::HostOpened> MemoryFiles::create(const HostPath& path, bool read_only) {
  if (const auto error = fault(Primitive::create)) return {{}, *error};
  if (const std::shared_ptr<Entry> entry = find(path)) {
    if (entry->kind == HostKind::directory) return {{}, HostError::access_denied};
    // An existing file is opened with its bytes kept and its own read-only mark; the caller learns
    // from the created flag that nothing was made.
    return opened(entry, true, false);
  }
  if (const HostError error = missing(path); error != HostError::not_found) return {{}, error};
  HostPath directory = path;
  directory.names.pop_back();
  // The check above returned for all but not_found, so the parent is known to be there and the
  // result can be used without a test.
  if (find(directory)->unwritable) return {{}, HostError::access_denied};
  Entry& made = make(path.names, HostKind::regular);
  made.read_only = read_only;
  return opened(find(path), true, true);
}

// The replacement's own name is the name it is to take after a dot, and a
// number.
dos::HostResult<dos::HostReplacement> MemoryFiles::begin_replacement(
    const HostPath& path, std::optional<dos::HostFile> original, bool read_only, bool over_gone) {
  if (const auto error = fault(Primitive::begin_replacement)) return {{}, *error};
  HostPath directory = path;
  directory.names.pop_back();
  const std::shared_ptr<Entry> into = find(directory);
  if (!into || into->kind != HostKind::directory) return {{}, HostError::path_not_found};
  if (into->unwritable) return {{}, HostError::access_denied};
  const std::string& name = path.names.back();
  // With neither an original nor over_gone, the caller expects the name to be free, so an entry
  // already there is refused.
  if (!original && !over_gone && child(*into, name)) return {{}, HostError::exists};
  const std::uint64_t ticket = next_ticket_++;
  // For "PAGE.TXT" with ticket 1 the own name is ".PAGE.TXT.1". The ticket keeps two replacements
  // of one file apart.
  Replacement place{directory, "." + name + "." + std::to_string(ticket), name};
  auto made = std::make_shared<Entry>();
  made->kind = HostKind::regular;
  made->number = next_number_++;
  // The replacement takes over the read-only mark of the original, which must still be open; the
  // argument counts only when there is no original.
  made->read_only = original ? handle(*original)->entry->read_only : read_only;
  into->children.emplace_back(place.own_name, made);
  replacements_[ticket] = std::move(place);
  return {{opened(made, true, true).value, ticket}, HostError::none};
}

dos::HostError MemoryFiles::publish(const dos::HostReplacement& replacement) {
  // On this failure or the refusal below, the ticket stays recorded, so the caller can still
  // publish again or abandon.
  if (const auto error = fault(Primitive::publish)) return *error;
  const Replacement& place = replacements_.at(replacement.ticket);
  const std::shared_ptr<Entry> into = find(place.directory);
  const Open* made = handle(replacement.opened.file);
  // The replacement's handle must still be open, and its own name must still lead to the same
  // entry; it may have been removed or moved meanwhile.
  if (!into || !made || child(*into, place.own_name) != made->entry) {
    return HostError::access_denied;
  }
  // The old entry goes first. After the renaming both would bear the same name, and unlink() would
  // take out both.
  unlink(*into, place.name);
  for (auto& [name, entry] : into->children) {
    if (entry == made->entry) name = place.name;
  }
  // Last, because place refers into this map and its names are needed until here.
  replacements_.erase(replacement.ticket);
  return HostError::none;
}

void MemoryFiles::abandon(const dos::HostReplacement& replacement) {
  const auto found = replacements_.find(replacement.ticket);
  // A ticket already published or abandoned is ignored, so abandoning twice does no harm. The
  // replacement's handle is not closed here; that is left to close().
  if (found == replacements_.end()) return;
  if (const std::shared_ptr<Entry> into = find(found->second.directory)) {
    unlink(*into, found->second.own_name);
  }
  replacements_.erase(found);
}

bool MemoryFiles::names(const HostPath& path, dos::HostFile file) {
  const Open* open = handle(file);
  // Finding the entry is not enough: an anchor still leads to a directory that has been removed,
  // and the linked mark rules that out.
  return open && open->entry->linked && find(path) == open->entry;
}

// A close that fails closes all the same, as a host's does.
HostError MemoryFiles::close(dos::HostFile file) {
  const std::optional<HostError> error = fault(Primitive::close);
  // The lock lives in the open record, so erasing the record also releases it. An unknown handle
  // answers access_denied even when another failure was planned.
  if (opened_.erase(file) == 0) return HostError::access_denied;
  return error.value_or(HostError::none);
}

dos::HostResult<std::size_t> MemoryFiles::read(dos::HostFile file, std::span<std::uint8_t> into,
                                               std::optional<std::uint64_t> at) {
  if (const auto error = fault(Primitive::read)) return {0, *error};
  Open* open = handle(file);
  if (!open) return {0, HostError::access_denied};
  const std::string& bytes = open->entry->bytes;
  // A place past the end is brought back to the end, so it reads 0 bytes without an error and the
  // subtraction below cannot wrap. From 10 bytes, reading 4 at 8 gives 2.
  const std::uint64_t from = std::min<std::uint64_t>(at.value_or(open->position), bytes.size());
  const std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - from);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n, into.begin());
  // Only a read without a given place moves the handle's position. Locks are not tested here;
  // held_against_reading() answers that separately.
  if (!at) open->position += n;
  return {n, HostError::none};
}

// A write past the end fills the gap with zeros.
dos::HostResult<std::size_t> MemoryFiles::write(dos::HostFile file,
                                                std::span<const std::uint8_t> bytes,
                                                std::optional<std::uint64_t> at) {
  if (const auto error = fault(Primitive::write)) return {0, *error};
  Open* open = handle(file);
  if (!open || !open->write) return {0, HostError::access_denied};
  std::string& held = open->entry->bytes;
  const std::uint64_t from = at.value_or(open->position);
  // With 3 bytes held, writing 2 at place 5 makes the size 7, and bytes 3 and 4 are zero.
  if (held.size() < from + bytes.size()) held.resize(from + bytes.size());
  std::ranges::copy(bytes, held.begin() + static_cast<std::ptrdiff_t>(from));
  if (!at) open->position += bytes.size();
  return {bytes.size(), HostError::none};
}

HostError MemoryFiles::truncate(dos::HostFile file, std::optional<std::uint64_t> size) {
  if (const auto error = fault(Primitive::truncate)) return *error;
  Open* open = handle(file);
  if (!open || !open->write) return HostError::access_denied;
  // Without a size the file ends at the handle's position. A larger size fills with zeros, and no
  // handle's position changes.
  open->entry->bytes.resize(size.value_or(open->position));
  return HostError::none;
}

HostError MemoryFiles::lock(dos::HostFile file) {
  if (const auto error = fault(Primitive::lock)) return *error;
  Open* open = handle(file);
  if (!open) return HostError::access_denied;
  // A handle that already holds the lock may take it again. There is no unlocking apart from
  // closing the handle.
  if (held_by_another(*open)) return HostError::lock_held;
  open->locked = true;
  return HostError::none;
}

bool MemoryFiles::held_against_reading(dos::HostFile file) {
  const Open* open = handle(file);
  return open && held_by_another(*open);
}

dos::HostResult<dos::HostStatus> MemoryFiles::status(dos::HostFile file) {
  const Open* open = handle(file);
  if (!open) return {{}, HostError::access_denied};
  const Entry& entry = *open->entry;
  return {
      {entry.kind, {1, entry.number}, entry.linked ? 1u : 0u, entry.bytes.size(), entry.read_only},
      HostError::none};
}

// There are no links, so there is nothing to follow.
std::optional<dos::HostEntry> MemoryFiles::look_up(const HostPath& directory, std::string_view name,
                                                   bool) {
  // Neither a planned failure nor the unlisted mark plays a part here, so a name in an unlisted
  // directory can still be found.
  const std::shared_ptr<Entry> entry = find(directory.child(name));
  if (!entry) return std::nullopt;
  return dos::HostEntry{std::string(name), {}, entry->kind};
}

bool MemoryFiles::is_directory(const HostPath& path) {
  // The answer has no room for an error, so a planned failure of whatever kind reads as "not a
  // directory".
  if (fault(Primitive::is_directory)) return false;
  const std::shared_ptr<Entry> entry = find(path);
  return entry && entry->kind == HostKind::directory;
}

HostError MemoryFiles::list(const HostPath& directory,
                            const std::function<void(const dos::HostEntry&)>& each) {
  if (const auto error = fault(Primitive::list)) return *error;
  const std::shared_ptr<Entry> entry = find(directory);
  if (!entry) return missing(directory);
  if (entry->kind != HostKind::directory) return HostError::path_not_found;
  if (entry->unlisted) return HostError::access_denied;
  // The count is fixed before the first callback, so the callback must not take entries out of
  // this directory.
  const std::size_t count =
      std::min(entry->children.size(), entry->listing_cut.value_or(entry->children.size()));
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [name, listed] = entry->children[i];
    each({name, {}, listed->kind});
  }
  // A cut always ends in an error, even when it lies at or past the last entry: 5 entries cut at 2
  // give two callbacks and then io_error.
  return entry->listing_cut ? HostError::io_error : HostError::none;
}

// A relative setting lies below the working directory; "." and ".." are
// taken as they are written, for there are no links.
std::optional<HostPath> MemoryFiles::directory_of(std::string_view setting) {
  HostPath directory;
  if (!setting.starts_with('/')) {
    // Only a relative setting needs the working directory; an absolute one is answered without it.
    if (!working_) return std::nullopt;
    directory = *working_;
  }
  for (std::string& name : split(setting)) {
    if (name == "..") {
      // At the root ".." stays at the root. From working directory /a/b, "../c/./d" gives /a/c/d;
      // whether that exists is not looked at.
      if (!directory.names.empty()) directory.names.pop_back();
    } else if (name != ".") {
      directory.names.push_back(std::move(name));
    }
  }
  return directory;
}

}  // namespace vornel::platform::sim
