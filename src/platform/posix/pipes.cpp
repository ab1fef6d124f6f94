/*
 * Hands the caller both ends of a new pipe, or -1 with neither left open.
 */
#include "platform/posix/pipes.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace vornel::platform::posix {

int open_pipe(int (&ends)[2], bool nonblocking) {
#ifdef __linux__
  return ::pipe2(ends, O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0));
#else
  if (::pipe(ends) != 0) return -1;
  for (const int end : ends) {
    // F_SETFL replaces the status flags, so O_NONBLOCK is added to those just read.
    if (::fcntl(end, F_SETFD, FD_CLOEXEC) != 0 ||
        (nonblocking && ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK) != 0)) {
      ::close(ends[0]);
      ::close(ends[1]);
      return -1;
    }
  }
  return 0;
#endif
}

}  // namespace vornel::platform::posix
