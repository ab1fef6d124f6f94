#pragma once

#include "platform/dos/host_files.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The files of an installation are shared: node software polls its page
// file, and other consoles may page the same node at the same moment. These
// are the host's locks, by which a file is taken so that no other program
// sees it half written.

// Takes both kinds of whole-file lock that other programs may hold, an
// exclusive open-file-description lock (which conflicts with fcntl record
// locks too) and an exclusive flock, for as long as the descriptor stays
// open: `lock_held` when another program, or another open of this one,
// holds either. A kind that the file system does not keep (ENOLCK,
// EOPNOTSUPP, ENOSYS, EINVAL) is passed over, `no_locks` when it keeps
// neither. Any other failure, a call cut short twice by a signal among
// them, is the host's error. Unless the result is none or `no_locks`,
// neither lock is kept.
dos::HostError take_write_locks(const SystemCalls& calls, int fd);

// Whether another program holds a lock that forbids reading: an exclusive
// fcntl, open-file-description or flock lock.
bool held_against_reading(const SystemCalls& calls, int fd);

}  // namespace vornel::platform::posix
