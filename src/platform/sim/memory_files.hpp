#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/host_files.hpp"

namespace vornel::platform::sim {

// A host file system in memory, for tests of the DOS above it. It has one
// tree (volume ""), names that differ in case are different names, as on
// POSIX, and there are directories and regular files, but no links, pipes
// or devices. A directory lists its entries in the order they were made, so
// that a test can make that order differ from the order of their bytes. A
// read-only file is opened for writing all the same, as a host opens it for
// its superuser: only its status tells that it may not be written.
//
// A test makes the conditions that a real host meets only now and then: a
// directory that may be searched but not listed, a listing cut short, a
// file that another program holds, a directory in which no file may be
// made, a program that removes a file, and a primitive that fails once.
//
// A replacement is made in its directory under a name that begins with a
// dot, and takes its name as a rename does.
class MemoryFiles final : public dos::HostFiles {
 public:
  // The primitives that a test can make fail.
  enum class Primitive : std::uint8_t {
    open,
    create,
    close,
    read,
    write,
    truncate,
    lock,
    list,
    is_directory,
    begin_replacement,
    publish
  };

  // The root alone, which is C:, always there, and the working directory.
  MemoryFiles();

  // The host path of a '/'-separated path from the root.
  static dos::HostPath path(std::string_view slashed);

  // The test's own view of the tree, by '/'-separated paths from the root.
  // Making a directory or writing a file makes the directories on the way.
  void make_directory(std::string_view slashed) {
    make(path(slashed).names, dos::HostKind::directory);
  }
  void write_file(std::string_view slashed, std::string_view bytes, bool read_only = false);
  // The bytes of a file; none when there is no such file.
  std::optional<std::string> read_file(std::string_view slashed) const;
  bool exists(std::string_view slashed) const;
  // How many files are open.
  std::size_t open_files() const { return opened_.size(); }

  // None: the host cannot tell its working directory.
  void set_working_directory(std::optional<dos::HostPath> working) {
    working_ = std::move(working);
  }
  // A drive of the host's own, in place of one of the same letter.
  void add_drive(dos::HostDrive drive);
  // Each of these is made when it is missing. The directory may be searched
  // (look_up) but not listed (access denied).
  void make_unlisted(std::string_view directory) {
    make(path(directory).names, dos::HostKind::directory).unlisted = true;
  }
  // A listing of the directory fails (io_error) after `entries` entries.
  void cut_listing(std::string_view directory, std::size_t entries) {
    make(path(directory).names, dos::HostKind::directory).listing_cut = entries;
  }
  // No file may be made in the directory, nor a name in it changed.
  void make_unwritable(std::string_view directory) {
    make(path(directory).names, dos::HostKind::directory).unwritable = true;
  }
  // Another program removes the entry, as a node's software removes its
  // page file once it has read it; a file open stays open.
  void remove(std::string_view slashed);
  // Another program moves an entry to another name, a directory with all it
  // holds; the directories of `to` must be there.
  void move(std::string_view from, std::string_view to);
  // The names in a directory, in the order they were made.
  std::vector<std::string> names_in(std::string_view directory) const;
  // Another program holds a lock on the file, against writing and reading.
  void hold_elsewhere(std::string_view file) {
    make(path(file).names, dos::HostKind::regular).held_elsewhere = true;
  }
  // The next call of `primitive` fails with `error` and does nothing (but a
  // close, which closes all the same).
  void fail_next(Primitive primitive, dos::HostError error) { failures_[primitive] = error; }
  // How many calls of `primitive` were made.
  std::size_t calls(Primitive primitive) const {
    const auto found = calls_.find(primitive);
    return found == calls_.end() ? 0 : found->second;
  }

  dos::HostResult<dos::HostOpened> open(const dos::HostPath& path, bool write) override;
  dos::HostResult<dos::HostOpened> create(const dos::HostPath& path, bool read_only) override;
  void anchor(const dos::HostPath& directory) override;
  dos::HostError close(dos::HostFile file) override;
  dos::HostResult<dos::HostReplacement> begin_replacement(const dos::HostPath& path,
                                                          std::optional<dos::HostFile> original,
                                                          bool read_only, bool over_gone) override;
  dos::HostError publish(const dos::HostReplacement& replacement) override;
  void abandon(const dos::HostReplacement& replacement) override;
  bool names(const dos::HostPath& path, dos::HostFile file) override;
  dos::HostResult<std::size_t> read(dos::HostFile file, std::span<std::uint8_t> into,
                                    std::optional<std::uint64_t> at) override;
  dos::HostResult<std::size_t> write(dos::HostFile file, std::span<const std::uint8_t> bytes,
                                     std::optional<std::uint64_t> at) override;
  dos::HostError truncate(dos::HostFile file, std::optional<std::uint64_t> size) override;
  dos::HostError lock(dos::HostFile file) override;
  bool held_against_reading(dos::HostFile file) override;
  bool locks_bind_own_handles() override { return false; }
  dos::HostResult<dos::HostStatus> status(dos::HostFile file) override;
  std::optional<dos::HostEntry> look_up(const dos::HostPath& directory, std::string_view name,
                                        bool follow) override;
  void look_afresh(const dos::HostPath&) override {}
  bool is_directory(const dos::HostPath& path) override;
  dos::HostError list(const dos::HostPath& directory,
                      const std::function<void(const dos::HostEntry&)>& each) override;
  bool same_name(std::string_view a, std::string_view b) override { return a == b; }
  std::size_t whole_pipe_write() override { return 4096; }
  std::optional<dos::HostPath> working_directory() override { return working_; }
  std::optional<dos::HostPath> directory_of(std::string_view setting) override;
  std::vector<dos::HostDrive> drives() override { return drives_; }

 private:
  struct Entry {
    dos::HostKind kind = dos::HostKind::directory;
    std::uint64_t number = 0;
    std::string bytes;
    bool read_only = false;
    // A directory's entries, in the order they were made.
    std::vector<std::pair<std::string, std::shared_ptr<Entry>>> children;
    bool linked = true;  // a directory holds it
    bool unlisted = false;
    bool unwritable = false;
    std::optional<std::size_t> listing_cut;
    bool held_elsewhere = false;
  };
  struct Open {
    std::shared_ptr<Entry> entry;
    bool write = false;
    bool locked = false;
    std::uint64_t position = 0;  // where a read or write with no place goes
  };

  // Where a replacement stands: its directory and its own name, and the
  // name it is to take.
  struct Replacement {
    dos::HostPath directory;
    std::string own_name;
    std::string name;
  };

  static std::shared_ptr<Entry> child(const Entry& directory, std::string_view name);
  // The entry that `path` names, "." staying where it is; none when there is none.
  std::shared_ptr<Entry> find(const dos::HostPath& path) const;
  // Takes the entry `name` out of the directory, which keeps the others' order.
  static void unlink(Entry& directory, std::string_view name);
  // The entry, made with the directories on the way where they are missing.
  Entry& make(const std::vector<std::string>& names, dos::HostKind kind);
  // Why there is no entry at `path`: its directory is missing, or it is.
  dos::HostError missing(const dos::HostPath& path) const;
  dos::HostResult<dos::HostOpened> opened(const std::shared_ptr<Entry>& entry, bool write,
                                          bool created);
  Open* handle(dos::HostFile file);
  // The failure the test set for the call of `primitive`, taken.
  std::optional<dos::HostError> fault(Primitive primitive);
  // Whether another program or another handle holds a lock on the file.
  bool held_by_another(const Open& open) const;

  std::shared_ptr<Entry> root_ = std::make_shared<Entry>();
  std::map<dos::HostFile, Open> opened_;
  std::map<std::uint64_t, Replacement> replacements_;
  std::map<std::vector<std::string>, std::shared_ptr<Entry>> anchors_;
  std::uint64_t next_ticket_ = 1;
  std::map<Primitive, dos::HostError> failures_;
  std::map<Primitive, std::size_t> calls_;
  std::optional<dos::HostPath> working_;
  std::vector<dos::HostDrive> drives_;
  dos::HostFile next_handle_ = 100;
  std::uint64_t next_number_ = 1;
};

}  // namespace vornel::platform::sim
