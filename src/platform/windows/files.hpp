#pragma once

#include <optional>
#include <string>

#include "platform/dos/host_files.hpp"
#include "platform/windows/system_calls.hpp"

namespace vornel::platform::windows {

// The host's file services on Windows, for the DOS above them. A host path
// is a volume ("C:" or a share) and UTF-8 names (see win_names), which
// Windows compares ignoring case; a lookup finds a name in any case, and by
// the short name that the volume keeps for it too.
//
// Every handle lets other programs read, write and delete the file: locks,
// not share modes, decide who may use it. A lock is a byte-range lock over
// the whole range, which Windows enforces against every other handle, this
// process's own included.
class Files final : public dos::HostFiles {
 public:
  // Every Win32 call is made through `calls`, which must outlive the files.
  explicit Files(const SystemCalls& calls);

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
  bool locks_bind_own_handles() override { return true; }
  dos::HostResult<dos::HostStatus> status(dos::HostFile file) override;
  std::optional<dos::HostEntry> look_up(const dos::HostPath& directory, std::string_view name,
                                        bool follow) override;
  bool is_directory(const dos::HostPath& path) override;
  dos::HostError list(const dos::HostPath& directory,
                      const std::function<void(const dos::HostEntry&)>& each) override;
  bool same_name(std::string_view a, std::string_view b) override;
  std::size_t whole_pipe_write() override;
  std::optional<dos::HostPath> working_directory() override { return working_; }
  std::optional<dos::HostPath> directory_of(std::string_view setting) override;
  std::vector<dos::HostDrive> drives() override;

 private:
  HANDLE open_host(const std::wstring& path, bool write, DWORD disposition, DWORD attributes);
  dos::HostResult<dos::HostOpened> opened(HANDLE handle);
  std::optional<std::wstring> full_path(const std::wstring& path);
  bool take_lock(HANDLE handle, DWORD flags);
  bool is_conflict();

  const SystemCalls& calls_;
  // The working directory at start; none when the host cannot tell it.
  std::optional<dos::HostPath> working_;
};

}  // namespace vornel::platform::windows
