#pragma once

#include <string>

#include "platform/dos/host_files.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The files of an installation are shared: node software polls its page
// file, and other consoles may page the same node at the same moment. These
// are the host's locks and its rule for links, by which a file is taken so
// that no other program sees it half written, and no link leads a write
// where it should not.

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

// Whether the open of `host_path` may follow the symbolic link that it
// names, by the rule the kernel's protected_symlinks setting applies: a
// link in a sticky, world-writable directory is followed only when its
// owner is the running user or the directory's owner. A new file is never
// created through a link in such a directory. True when the path is no link
// at all.
bool may_follow_link(const SystemCalls& calls, const std::string& host_path, bool creating);

}  // namespace vornel::platform::posix
