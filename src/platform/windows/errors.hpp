#pragma once

#include <cstdint>

#include "platform/dos/host_files.hpp"

namespace vornel::platform::windows {

// The words of the host's file services for the Win32 error of a file call.
dos::HostError host_error(std::uint32_t error);

}  // namespace vornel::platform::windows
