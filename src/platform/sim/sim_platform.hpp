#pragma once

#include <string>

#include "platform/platform.hpp"
#include "platform/sim/sim_dos.hpp"
#include "platform/sim/sim_keyboard.hpp"
#include "platform/sim/sim_machine.hpp"
#include "platform/sim/sim_video.hpp"

namespace vornel::platform::sim {

// The whole sim platform; disk_root is the host directory that is C:\, and
// working_directory (a host path inside it) the current directory of C:.
struct SimPlatform {
  SimPlatform(const std::string& disk_root, const std::string& working_directory,
              std::uint8_t columns = 80, std::uint8_t rows = 25)
      : video(columns, rows),
        keyboard(machine),
        dos(disk_root, working_directory, video, keyboard, machine) {}

  Platform platform() { return {dos, video, keyboard, machine}; }

  SimMachine machine;
  SimVideo video;
  SimKeyboard keyboard;
  SimDos dos;
};

}  // namespace vornel::platform::sim
