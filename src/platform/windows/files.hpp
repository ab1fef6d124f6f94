#pragma once

#include <memory>

#include "platform/dos/host_files.hpp"
#include "platform/windows/system_calls.hpp"

namespace vornel::platform::windows {

// The host's file services on Windows, for the DOS above them. A host path
// is a volume ("C:" or a share) and UTF-8 names (see names.hpp), which
// Windows compares ignoring case; a lookup finds a name in any case, and by
// the short name that the volume keeps for it too.
//
// Every handle lets other programs read, write and delete the file: locks,
// not share modes, decide who may use it. A lock is a byte-range lock over
// the whole range, which Windows enforces against every other handle, this
// process's own included.
//
// A replacement is made under its own name in the directory of the name it
// replaces, and takes that name by its handle. Windows puts it over a file
// that is still open only with POSIX semantics (NTFS on Windows 10 from
// 1809); elsewhere, wine too, publishing over the file that the DOS holds
// open is refused, and the DOS writes that file in place.
//
// Every Win32 call is made through `calls`, which must outlive the files.
std::unique_ptr<dos::HostFiles> host_files(const SystemCalls& calls);

}  // namespace vornel::platform::windows
