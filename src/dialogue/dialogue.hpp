#pragma once

#include "lifetime/program.hpp"

namespace vornel {

// The paging dialogue, from the configuration to the closing report.
void run_dialogue(Program& program);

}  // namespace vornel
