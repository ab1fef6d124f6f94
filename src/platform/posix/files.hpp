#pragma once

#include <optional>
#include <string>

#include "platform/dos/host_files.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The host's file services on a POSIX system, for the DOS above them. One
// tree: every host path is absolute from "/", or, from the process's own
// working directory, relative to it wherever that is the shorter way, so
// that a working directory deeper than the host's longest path is reached
// too. A symbolic link as the last part of a path is followed only where the
// kernel's protected_symlinks rule would follow it (see may_follow_link),
// and a file is made through one only outside a shared directory.
class Files final : public dos::HostFiles {
 public:
  // Every system call is made through `calls`, which must outlive the
  // files. Paths are given relative to the working directory only where
  // `relative_paths` says so (the process's own services).
  explicit Files(const SystemCalls& calls, bool relative_paths = true);

  dos::HostResult<dos::HostOpened> open(const dos::HostPath& path, bool write) override;
  dos::HostResult<dos::HostOpened> create(const dos::HostPath& path, bool read_only) override;
  dos::HostError close(dos::HostFile file) override;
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
  bool is_directory(const dos::HostPath& path) override;
  dos::HostError list(const dos::HostPath& directory,
                      const std::function<void(const dos::HostEntry&)>& each) override;
  bool same_name(std::string_view a, std::string_view b) override { return a == b; }
  std::size_t whole_pipe_write() override;
  std::optional<dos::HostPath> working_directory() override { return working_; }
  std::optional<dos::HostPath> directory_of(std::string_view setting) override;
  std::vector<dos::HostDrive> drives() override;

 private:
  std::string host_path(const dos::HostPath& path) const;
  int open_host(const std::string& path, int flags, bool creating, mode_t mode = 0);
  dos::HostResult<dos::HostOpened> opened(int fd);

  const SystemCalls& calls_;
  // The working directory at start; none when the host cannot tell it.
  std::optional<dos::HostPath> working_;
  bool relative_paths_;
};

}  // namespace vornel::platform::posix
