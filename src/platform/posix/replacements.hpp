#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/posix/system_calls.hpp"

namespace vornel::platform::posix {

// Where a replacement stands: the directory that holds the name it is to
// take, held by a descriptor, and its own name there.
struct ReplacementPlace {
  int directory = -1;
  std::string own_name;
  std::string name;
};

// A new file beside the file that `path` names (from the directory `from`,
// as openat finds it), for it to replace: made
// exclusive, never through a link, under a name of its own that begins with
// a dot (which no DOS name does) in the directory that holds the name, or,
// where the name is a link, its target's. With `original` (the file as the
// open found it) it gets the original's mode and, where this run may set
// it, its owner and group, and the name must still lead to it (EACCES
// otherwise, when it leads there through a link); without, it is made as a
// missing file is (`read_only`: with no write bit), and EEXIST when the
// name is taken, unless `over_gone` (the name shows a regular file that
// another machine removed). The descriptor, with what it is in `made`, or
// -1 with errno.
int make_replacement(const SystemCalls& calls, int from, const std::string& path,
                     const std::optional<struct stat>& original, bool read_only, bool over_gone,
                     ReplacementPlace& place, struct stat& made);

// Which file a replacement is: its device and number.
struct FileIdentity {
  dev_t device;
  ino_t number;
};

// Renames the replacement over its name, once its own name is seen to still
// name it (EACCES otherwise): 0, and the place's directory given back; or
// -1 with errno, the place kept for the removal.
int publish_replacement(const SystemCalls& calls, ReplacementPlace& place, FileIdentity made);

// Removes the replacement where its own name still names it; the place's
// directory is given back.
void remove_replacement(const SystemCalls& calls, ReplacementPlace& place, FileIdentity made);

}  // namespace vornel::platform::posix
