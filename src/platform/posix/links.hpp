#pragma once

#include <sys/types.h>
#include <string>

#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The rule for a symbolic link as the last part of a path, the one the
// kernel's protected_symlinks setting applies: a link in a sticky directory
// that every user may write is followed only when its owner is the running
// user or the directory's owner, and a new file is never made through a
// link there.

// Opens `path` (from the directory `from`, as openat finds it) with `flags`
// (and `mode`, when the flags make a file),
// following a link as its last part only where the rule lets it; -1 with
// errno otherwise (EACCES where the rule refuses).
//
// The link is looked at once: where the host has descriptors of paths
// (`calls.path_descriptors`, Linux's O_PATH), its directory and the link
// itself are opened as they are at that moment, the rule is applied to
// what those descriptors are, and the file is opened from the link's own
// text in that directory; a name that has stopped being a link meanwhile
// is opened through the object that was found. Elsewhere the name is looked
// at again for the rule and opened once more, so that a link swapped in
// between can still be followed.
int open_by_link_rule(const SystemCalls& calls, int from, const std::string& path, int flags,
                      bool creating, mode_t mode);

}  // namespace vornel::platform::posix
