#pragma once

#include <memory>

#include "platform/dos/host_files.hpp"
#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// The host's file services on a POSIX system, for the DOS above them. One
// tree: every host path is found from the directory it is anchored at (see
// anchors.hpp), held by a descriptor since the start, or from "/", and
// reaches any depth the host allows. A symbolic link as the last part of a
// path is followed only where the kernel's protected_symlinks rule would
// follow it (see links.hpp), and a file is made through one only outside a
// shared directory. The locks are advisory: they bind other programs and
// other opens, never the handle that holds them.
//
// Every system call is made through `calls`, which must outlive the files.
std::unique_ptr<dos::HostFiles> host_files(const SystemCalls& calls);

}  // namespace vornel::platform::posix
