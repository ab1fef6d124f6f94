#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::app {

// What the command asks of the host before the PC starts. The program itself
// reads no argument; the host answers the two questions that Unix users ask
// of every command, and passes over every other argument.
struct CommandLineAnswer {
  std::string text;  // for standard output
};

// The answer to --help or --version, whichever comes first among the
// arguments; none when neither is there, and the dialogue runs.
std::optional<CommandLineAnswer> command_line_answer(
    const std::vector<std::string_view>& arguments);

}  // namespace vornel::app
