#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/hosted_dos.hpp"
#include "platform/sim/sim_platform.hpp"
#ifdef _WIN32
#include "platform/windows/files.hpp"
#include "platform/windows/names.hpp"
#include "platform/windows/system_calls.hpp"
#else
#include "platform/posix/files.hpp"
#include "platform/posix/system_calls.hpp"
#endif

namespace vornel::testing {

#ifdef _WIN32

// A host directory by its path, as the Windows host names it.
inline platform::dos::HostPath host_directory_path(const std::string& path) {
  return platform::windows::host_path_of(std::filesystem::path(path).wstring());
}

// The Win32 calls of a sim over a host directory: the real ones unless a
// test replaces one, and the host's files made through them. A base of its
// own, so that they are there before the sim's disk.
struct SimSystemCalls {
  platform::windows::SystemCalls calls;
  std::unique_ptr<platform::dos::HostFiles> host_files = platform::windows::host_files(calls);
  platform::dos::HostFiles& files = *host_files;
};

#else

// A host directory by its absolute path, as the POSIX host names it.
inline platform::dos::HostPath host_directory_path(const std::string& path) {
  platform::dos::HostPath split;
  for (const auto& name : std::filesystem::path(path)) {
    if (name != "/" && !name.empty()) split.names.push_back(name.string());
  }
  return split;
}

// The system calls of a sim over a host directory: the real ones unless a
// test replaces one, and the host's files made through them, each path
// absolute. A base of its own, so that they are there before the sim's disk.
struct SimSystemCalls {
  platform::posix::SystemCalls calls;
  std::unique_ptr<platform::dos::HostFiles> host_files = platform::posix::host_files(calls);
  platform::dos::HostFiles& files = *host_files;
};

#endif

// The DOS on the host's files as the disk of a sim: the host directory
// `root` is C:\, `working_directory` (a host path inside it) the current
// directory of C:, and every call on its files goes through `files`, which
// must outlive the disk.
inline platform::sim::DiskMaker host_directory(platform::dos::HostFiles& files, std::string root,
                                               std::string working_directory) {
  return [&files, root = std::move(root), working_directory = std::move(working_directory)](
             platform::dos::ConsoleDevice& console,
             platform::Machine& machine) -> std::unique_ptr<platform::FileDisk> {
    platform::dos::Drive c(files, 'C', host_directory_path(root),
                           host_directory_path(working_directory),
                           platform::dos::Drive::Root::always_there);
    return std::make_unique<platform::dos::HostedDos>(files, platform::dos::Drives(std::move(c)),
                                                      console, machine, std::vector<std::string>{});
  };
}

// The sim platform over a host directory (see host_directory).
struct HostDirectorySim : SimSystemCalls, platform::sim::SimPlatform {
  HostDirectorySim(std::string root, std::string working_directory, std::uint8_t columns = 80,
                   std::uint8_t rows = 25)
      : SimPlatform(host_directory(files, std::move(root), std::move(working_directory)), columns,
                    rows) {}
};

}  // namespace vornel::testing
