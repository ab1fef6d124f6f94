#pragma once

#include <cstdint>
#include <optional>

#include "platform/dos.hpp"
#include "platform/machine.hpp"

namespace vornel::files {

// The numbered error for a hardware condition that DOS reports: the disk
// column for a disk failure or a block device, the character-device column
// otherwise. A sharing or lock violation gives "Permission denied" whatever
// the code.
std::uint8_t critical_error_number(platform::CriticalCondition condition,
                                   std::optional<std::uint16_t> extended_error);

// The handler of the critical-error interrupt: it abandons the DOS request
// and raises that error.
platform::InterruptHandler critical_error_handler(platform::Dos& dos);

}  // namespace vornel::files
