#pragma once

namespace vornel::platform::posix {

// Makes a pipe whose ends are closed on exec, and do not wait when
// `nonblocking`: in one call where the host has pipe2 (Linux), else by
// setting the flags on each end.
int open_pipe(int (&ends)[2], bool nonblocking);

}  // namespace vornel::platform::posix
