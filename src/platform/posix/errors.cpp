#include "platform/posix/errors.hpp"

#include <cerrno>

namespace vornel::platform::posix {

using dos::HostError;

namespace {

struct Meaning {
  int error;
  HostError word;
};

// Every errno a file call may give that the DOS tells apart; any other is
// a refusal.
constexpr Meaning kMeanings[] = {
    {ENOENT, HostError::not_found},     {ENOTDIR, HostError::path_not_found},
    {EMFILE, HostError::too_many_open}, {ENFILE, HostError::too_many_open},
    {EEXIST, HostError::exists},        {EINTR, HostError::interrupted},
    {ENOSPC, HostError::no_room},       {EDQUOT, HostError::no_room},
    {EFBIG, HostError::no_room},        {EROFS, HostError::write_protected},
    {ENXIO, HostError::no_device},      {EIO, HostError::io_error},
    {ESTALE, HostError::stale},
};

}  // namespace

HostError host_error(int error) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.error == error) return meaning.word;
  }
  return HostError::access_denied;
}

}  // namespace vornel::platform::posix
