#pragma once

#include "platform/dos/host_files.hpp"

namespace vornel::platform::posix {

// The words of the host's file services for an errno of a file call.
dos::HostError host_error(int error);

}  // namespace vornel::platform::posix
