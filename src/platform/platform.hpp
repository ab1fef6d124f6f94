#pragma once

#include "platform/dos.hpp"
#include "platform/keyboard.hpp"
#include "platform/machine.hpp"
#include "platform/video.hpp"

namespace vornel::platform {

// The emulated PC and DOS that the system runs on.
struct Platform {
  Dos& dos;
  Video& video;
  Keyboard& keyboard;
  Machine& machine;
};

}  // namespace vornel::platform
