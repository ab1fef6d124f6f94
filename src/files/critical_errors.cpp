#include "files/critical_errors.hpp"

#include <memory>

#include "base/runtime_error.hpp"

namespace vornel::files {

using base::raise_error;
namespace err = base::err;
namespace c = platform::critical;

std::uint8_t critical_error_number(platform::CriticalCondition condition,
                                   std::optional<std::uint16_t> extended_error) {
  if (extended_error == platform::dos_error::sharing_violation ||
      extended_error == platform::dos_error::lock_violation) {
    return err::permission_denied;
  }
  switch (condition.code) {
    case c::write_protected:
      return err::permission_denied;
    case c::unknown_unit:
      return err::device_unavailable;
    case c::not_ready:
      return condition.disk ? err::disk_not_ready : err::device_timeout;
    case c::unknown_media:
      return condition.disk ? err::disk_media_error : err::device_io_error;
    case c::out_of_paper:
      return err::out_of_paper;
    case c::write_fault:
      return err::device_fault;
    default:
      return err::device_io_error;
  }
}

platform::InterruptHandler critical_error_handler(platform::Dos& dos) {
  // A critical error that arises while the disk buffers are being reset is
  // answered with "ignore" (the handler returns), so the reset cannot start a
  // second round of handling. Every copy of the handler shares the flag.
  return [&dos, resetting = std::make_shared<bool>(false)](const platform::InterruptCall& call) {
    if (*resetting) return;
    if (call.condition.code == c::write_protected) {
      *resetting = true;
      dos.disk_reset();
      *resetting = false;
    }
    raise_error(critical_error_number(call.condition, platform::known_extended_error(dos)));
  };
}

}  // namespace vornel::files
