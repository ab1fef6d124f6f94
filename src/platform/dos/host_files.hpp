#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::platform::dos {

// The few services of the host's file system that the DOS is built on, in
// the manner of a database's virtual file system: everything DOS knows of
// names, handles, drives, sharing and errors is the DOS's own, and a host
// gives only these primitives. Names are the bytes of the host's own names
// (UTF-8 where the host's names are UTF-16).

// A host entry by its absolute place: the volume (empty on a host with one
// tree, "C:" or a share on another) and the names from its root down. The
// first `anchor` names lead to a directory that the host holds (see
// HostFiles::anchor): the rest is found from it, so that the path stays in
// that directory's tree however the tree is moved or renamed meanwhile.
struct HostPath {
  std::string volume;
  std::vector<std::string> names;
  std::size_t anchor = 0;

  HostPath child(std::string_view name) const {
    HostPath path = *this;
    path.names.emplace_back(name);
    return path;
  }
  // The same place, however it is found.
  bool operator==(const HostPath& other) const {
    return volume == other.volume && names == other.names;
  }
};

// How a host call failed, in words that every host can say; the DOS turns
// them into its own error codes in one place.
enum class HostError : std::uint8_t {
  none,
  not_found,          // the entry is missing
  path_not_found,     // a directory on the way is missing or no directory
  access_denied,      // refused by rights, or for a reason DOS has no word for
  too_many_open,      // no handle left, in the process or the system
  exists,             // a create of a new entry met one of that name
  interrupted,        // a signal cut the call short; it may be made again
  no_room,            // the disk, a quota or the file-size limit is full
  lock_held,          // another handle holds a lock on the file
  sharing_violation,  // the file is open elsewhere in a way that forbids this
  no_locks,           // the file system keeps no locks of this kind
  write_protected,    // the volume is read-only
  not_ready,          // the drive holds no medium, or is gone
  no_device,          // a device or a pipe with no one at its other end
  io_error,           // the hardware failed
  stale,              // gone from a network share since it was looked up: a new lookup may
                      // find it again, or find it gone
};

// What a host entry is.
enum class HostKind : std::uint8_t {
  unknown,  // not told (a listing that does not say)
  regular,
  directory,
  character_device,
  pipe,  // a FIFO or a socket: bytes pass through
  link,  // a symbolic link, seen without following it
  other,
};

// A host entry as a lookup or a listing tells it: its own name, the short
// name that the host keeps for it where it keeps one (else empty), and its
// kind where that is known.
struct HostEntry {
  std::string name;
  std::string short_name;
  HostKind kind = HostKind::unknown;
};

// Which file a handle reaches: the device or volume, and the file's number
// on it.
struct HostIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const HostIdentity&) const = default;
};

// What the host tells of an open file.
struct HostStatus {
  HostKind kind = HostKind::other;
  HostIdentity identity;
  std::uint64_t links = 1;
  std::uint64_t size = 0;
  bool read_only = false;  // no one may write it (no write bit, or the read-only attribute)
};

// A file opened on the host: a descriptor, a handle.
using HostFile = std::intptr_t;

// A result, or how the call failed.
template <class T>
struct HostResult {
  T value{};
  HostError error = HostError::none;
  bool ok() const { return error == HostError::none; }
};

struct HostOpened {
  HostFile file = 0;
  HostStatus status;
  bool created = false;  // a create made the file
};

// A new file that is to take the place of a file's name: made under a
// private name in the directory where the name stands, and put in its place
// in one step when it is published. `ticket` is the host's note of where it
// stands.
struct HostReplacement {
  HostOpened opened;
  std::uint64_t ticket = 0;
};

// A drive that the host has of its own: its letter, its root and, where
// the host keeps one for each drive, its current directory.
struct HostDrive {
  char letter;
  HostPath root;
  std::optional<HostPath> current;
  bool always_there = false;  // the host's own root, which no medium can leave
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // Holds the directory `directory` from now on, for the paths anchored
  // there (see HostPath). One that cannot be held has its paths found by
  // their names.
  virtual void anchor(const HostPath& directory) = 0;

  // Opens an existing entry for reading or for writing (where the host's
  // locks bind its own handles, a file opened for writing may be read
  // through the same handle too), following a symbolic link
  // as its last part only where the host's rule for links lets it. A FIFO
  // with no writer opens at once; one with no reader is refused at once.
  virtual HostResult<HostOpened> open(const HostPath& path, bool write) = 0;
  // Opens a file for writing, making it when it is missing (then it may be
  // read through the handle too, and `created` says so). A symbolic link as
  // the last part is followed only where the host's rule for links lets a
  // file be made through it. `read_only` gives a new file the attribute that
  // forbids writing it afterwards.
  virtual HostResult<HostOpened> create(const HostPath& path, bool read_only) = 0;
  virtual HostError close(HostFile file) = 0;

  // A replacement for the file at `path`, open for reading and writing:
  // made exclusive under a name of its own beside the file that `path`
  // names (in the directory of a link's target, where the open followed a
  // link as the last part), never through a link. It gets the mode and,
  // where this run may set it, the owner of `original`, the file as the
  // open found it; with no original it is made as `create` makes a missing
  // file, and `exists` when the name has been taken meanwhile.
  // `access_denied` when the directory may not be written, or when the name
  // no longer leads to `original` through the links it went through. With
  // `over_gone`, the name holds a file that another machine removed, which
  // the client of a network share still shows: the replacement is made as
  // for a missing file, and takes the name whatever it shows.
  virtual HostResult<HostReplacement> begin_replacement(const HostPath& path,
                                                        std::optional<HostFile> original,
                                                        bool read_only, bool over_gone) = 0;
  // Puts the replacement in the place of the name in one step, whatever the
  // name holds then: a reader finds the old file or the new one, never
  // neither, and never a part of either. Refused, the replacement left
  // where it is, when its own name no longer names it. It stays open.
  virtual HostError publish(const HostReplacement& replacement) = 0;
  // Removes an unpublished replacement; it stays open until its close.
  virtual void abandon(const HostReplacement& replacement) = 0;
  // Whether `path` still names the open file `file` (through the links
  // the open went through), and the file has not been removed.
  virtual bool names(const HostPath& path, HostFile file) = 0;

  // Reads and writes at a place of a file, or, with no place, where a pipe
  // or a device is (the place of a standard handle too). A short count is no
  // error: a write cut short by a full disk returns the count with `no_room`.
  virtual HostResult<std::size_t> read(HostFile file, std::span<std::uint8_t> into,
                                       std::optional<std::uint64_t> at) = 0;
  virtual HostResult<std::size_t> write(HostFile file, std::span<const std::uint8_t> bytes,
                                        std::optional<std::uint64_t> at) = 0;
  // Cuts or extends a file to `size`, or, with no size, to where the handle
  // is (a standard handle).
  virtual HostError truncate(HostFile file, std::optional<std::uint64_t> size) = 0;

  // Takes every kind of exclusive whole-file lock the host has, for as long
  // as the handle stays open: all or none. `lock_held` when another holds
  // one (another open of this process too); `no_locks` when the file system
  // keeps none; another error when the lock could not be taken, and so
  // nothing may be written.
  virtual HostError lock(HostFile file) = 0;
  // Whether another holds a lock that forbids reading the file.
  virtual bool held_against_reading(HostFile file) = 0;
  // Whether a lock binds every other handle, this process's own too, so
  // that only the handle that holds it reaches the file.
  virtual bool locks_bind_own_handles() = 0;

  virtual HostResult<HostStatus> status(HostFile file) = 0;
  // The entry `name` in the directory `directory`, following a link there
  // or not; none when there is none. A host whose names ignore case finds it
  // in any case and gives its own name back.
  virtual std::optional<HostEntry> look_up(const HostPath& directory, std::string_view name,
                                           bool follow) = 0;
  // Makes the next lookup of `path` ask the file system itself, past what
  // the client of a network share keeps of it: after a file went stale,
  // the name is then found as it is now, or found missing.
  virtual void look_afresh(const HostPath& path) = 0;
  // Whether `path` is a directory that may be entered.
  virtual bool is_directory(const HostPath& path) = 0;
  // Each entry of a directory but "." and "..", in the host's order. An
  // error when the directory cannot be listed; `io_error` when the listing
  // is cut short after it began.
  virtual HostError list(const HostPath& directory,
                         const std::function<void(const HostEntry&)>& each) = 0;

  // Whether two names are the same entry's on this host.
  virtual bool same_name(std::string_view a, std::string_view b) = 0;
  // Whether the directory `outer` holds `path` (or is it), by this host's
  // names.
  bool holds(const HostPath& outer, const HostPath& path) {
    if (!same_name(outer.volume, path.volume) || outer.names.size() > path.names.size()) {
      return false;
    }
    for (std::size_t i = 0; i < outer.names.size(); ++i) {
      if (!same_name(outer.names[i], path.names[i])) return false;
    }
    return true;
  }
  // How many bytes a pipe takes in one write without interleaving them with
  // another writer's.
  virtual std::size_t whole_pipe_write() = 0;

  // The process's working directory at start; none when the host cannot
  // tell it.
  virtual std::optional<HostPath> working_directory() = 0;
  // A host directory as a setting names it, absolute, its links resolved
  // where it exists (a relative one lies below the working directory); none
  // when it cannot be placed.
  virtual std::optional<HostPath> directory_of(std::string_view setting) = 0;
  // The drives the host has of its own.
  virtual std::vector<HostDrive> drives() = 0;
};

}  // namespace vornel::platform::dos
