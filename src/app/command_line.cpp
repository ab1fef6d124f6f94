/*
 * Scans the arguments for a question that fixed text can answer, and hands that text back for main
 * to print before any host or program is built.
 */
#include "app/command_line.hpp"

namespace vornel::app {

namespace {

// The text carries its own line end, since main prints it with fputs, which adds none.
constexpr std::string_view kVersion = "vornel 1.1\n";

// Backslashes are doubled so that the help shows single ones: the script line comes out as
// '3\rHi\r', whose \r the shell's printf turns into carriage returns.
constexpr std::string_view kUsage =
    "Usage: vornel [--help | --version]\n"
    "\n"
    "Pages one node of a multi-node bulletin-board installation: asks for a\n"
    "node number and a one-line message, and writes the message into that\n"
    "node's page file, PAGE.00n in the page directory.\n"
    "\n"
    "The configuration is oxvrnl.cfg in the current directory: three lines,\n"
    "the page directory (a DOS path such as NODES\\ or C:\\BBS\\NODES\\), the\n"
    "sender's name and the highest node number.\n"
    "\n"
    "Environment:\n"
    "  VORNEL_DRIVE_C ... VORNEL_DRIVE_Z\n"
    "                   the host directory that stands for a DOS drive\n"
    "                   (without any, C: is the host root)\n"
    "  TERM             the terminal (dumb: plain text, no colours)\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                   the terminal's character set\n"
    "  NO87             written out at start, as on the PC\n"
    "\n"
    "Options:\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "Exit status: 0 a message was sent, 1 none was (a blank message, a break),\n"
    "the error number after an error report (53 File not found, 70 Permission\n"
    "denied, ...), 255 a start-up failure. In a script:\n"
    "  printf '3\\rHi\\r' | vornel > transcript.txt || echo \"not sent: $?\"\n"
    "\n"
    "The manual: man vornel\n";

}  // namespace

std::optional<CommandLineAnswer> command_line_answer(
    const std::vector<std::string_view>& arguments) {
  // The order of the arguments decides, not that of the tests: "x --version --help" passes over x
  // and returns the version before --help is looked at.
  for (std::string_view argument : arguments) {
    // Only the whole argument in this exact case matches; "--HELP" or "--help=1" is passed over.
    if (argument == "--help") return CommandLineAnswer{std::string(kUsage)};
    if (argument == "--version") return CommandLineAnswer{std::string(kVersion)};
  }
  // An empty list also ends here, and main goes on to run the program.
  return std::nullopt;
}

}  // namespace vornel::app
