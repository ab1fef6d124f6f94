#include "platform/posix/errors.hpp"

#include <cerrno>

namespace vornel::platform::posix {

using dos::HostError;

HostError host_error(int error) {
  switch (error) {
    case ENOENT:
      return HostError::not_found;
    case ENOTDIR:
      return HostError::path_not_found;
    case EMFILE:
    case ENFILE:
      return HostError::too_many_open;
    case EEXIST:
      return HostError::exists;
    case EINTR:
      return HostError::interrupted;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostError::no_room;
    case EROFS:
      return HostError::write_protected;
    case ENXIO:
      return HostError::no_device;
    case EIO:
      return HostError::io_error;
    default:
      return HostError::access_denied;
  }
}

}  // namespace vornel::platform::posix
