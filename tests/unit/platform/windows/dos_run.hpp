#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/dos/console_device.hpp"
#include "platform/dos/drives.hpp"
#include "platform/dos/hosted_dos.hpp"
#include "platform/sim/sim_machine.hpp"
#include "platform/windows/files.hpp"
#include "platform/windows/names.hpp"
#include "platform/windows/system_calls.hpp"

namespace vornel::platform::windows {

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A host directory as the Windows host names it.
inline dos::HostPath host_path(const std::filesystem::path& path) {
  return host_path_of(path.wstring());
}

// A console that nothing reaches: these runs read and write files alone.
class NoConsole : public dos::ConsoleDevice {
 public:
  void write_char(std::uint8_t) override {}
  std::uint8_t read_char() override { return 0x1A; }
  void discard_type_ahead() override {}
};

// A program of the installation on the Windows host, its own files and
// handles as another process has them: its C:\ is the host directory
// `root`, its current directory `working`, every Win32 call through
// `calls`. The standard handles are served by `standard` when one is given.
struct WindowsDosRun {
  WindowsDosRun(const std::filesystem::path& root, const std::filesystem::path& working,
                dos::StandardStreams* standard = nullptr)
      : dos(files,
            dos::Drives(dos::Drive(files, 'C', host_path(root), host_path(working),
                                   dos::Drive::Root::always_there)),
            console, machine, {}, standard) {}

  SystemCalls calls;
  std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
  NoConsole console;
  sim::SimMachine machine;
  dos::HostedDos dos;
};

}  // namespace vornel::platform::windows
