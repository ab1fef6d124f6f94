#pragma once

namespace vornel::base {

// How a print item ends: directly followed by the next one, or with a line
// end, which also ends the print operation.
enum class Ending { none, line_end };

}  // namespace vornel::base
