#pragma once

namespace vornel::platform {

// Thrown at one of the program's waits when the run is to end because the
// world outside asked for it: a signal to terminate, or the terminal hung
// up. It is no failure of the program: the ending runs as after a normal
// end, with no report and no key prompt, and the process then ends as the
// signal asked.
struct EndRequested {};

}  // namespace vornel::platform
