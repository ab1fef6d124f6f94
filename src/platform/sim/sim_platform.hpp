/*
 * Builds the sim devices on one shared machine and hands them out together as a Platform.
 */
#pragma once

#include "platform/platform.hpp"
#include "platform/sim/sim_dos.hpp"
#include "platform/sim/sim_keyboard.hpp"
#include "platform/sim/sim_machine.hpp"
#include "platform/sim/sim_video.hpp"

namespace vornel::platform::sim {

// The whole sim platform over the disk that `make_disk` makes.
struct SimPlatform {
  explicit SimPlatform(const DiskMaker& make_disk, std::uint8_t columns = 80,
                       std::uint8_t rows = 25)
      : video(columns, rows), keyboard(machine), dos(make_disk, video, keyboard, machine) {}

  Platform platform() { return {dos, video, keyboard, machine}; }

  // Members are constructed in this order: the keyboard takes the machine, and the DOS takes the
  // other three, so it stays last.
  SimMachine machine;
  SimVideo video;
  SimKeyboard keyboard;
  SimDos dos;
};

}  // namespace vornel::platform::sim
