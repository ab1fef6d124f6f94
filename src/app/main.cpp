#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/command_line.hpp"
#include "app/program.hpp"
#include "platform/end_requested.hpp"

// The host the program runs on, chosen by the build's target system.
#if defined(_WIN32)
#include "platform/windows/platform.hpp"
using HostPlatform = vornel::platform::windows::WinPlatform;
#elif defined(__unix__) || defined(__APPLE__)
#include "platform/posix/platform.hpp"
using HostPlatform = vornel::platform::posix::HostPlatform;
#else
#error "vornel has no host for this system yet: the POSIX and Windows hosts are the ones built"
#endif

namespace {

// The answer to a question of the command line, on standard output; a write
// that fails is told on standard error, with status 1.
int print(const vornel::app::CommandLineAnswer& answer) {
  std::fputs(answer.text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::fprintf(stderr, "vornel: standard output: %s\n", std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  vornel::platform::windows::binary_c_streams();
#endif
  if (const auto answer =
          vornel::app::command_line_answer({argv + (argc > 0 ? 1 : 0), argv + argc})) {
    return print(*answer);
  }
  HostPlatform host;
  vornel::app::Program program(host.platform());
  int status = 0;
  try {
    status = vornel::app::run_program(program);
  } catch (const vornel::platform::EndRequested&) {
    // Asked while the ending waited at its key prompt, when every channel
    // was closed already.
  }
  host.restore_terminal();
  host.end_as_asked();
  return status;
}
