// Paired runs of two whole processes: the anchor and the subject are started
// in turn, each with its standard input from a file and its output thrown
// away, and the medians of their wall times are compared.
//
//   paired_runs RUNS INPUT -- ANCHOR... -- SUBJECT...
//
// Prints the two medians in microseconds and the subject's as a multiple of
// the anchor's, separated by blanks.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One run of the command: its wall time in microseconds, or -1 when it could
// not be started or did not end with status 0.
double run_once(std::vector<char*>& argv, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<char*>> commands(1);
  if (argc < 6) {
    std::fprintf(stderr, "usage: paired_runs RUNS INPUT -- ANCHOR... -- SUBJECT...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = argv[2];
  for (int i = 4; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  if (runs <= 0 || commands.size() != 2 || commands[0].empty() || commands[1].empty()) {
    std::fprintf(stderr, "usage: paired_runs RUNS INPUT -- ANCHOR... -- SUBJECT...\n");
    return 2;
  }
  for (auto& command : commands) command.push_back(nullptr);

  std::vector<double> times[2];
  for (int i = 0; i < runs; ++i) {
    for (int c = 0; c < 2; ++c) {
      const double t = run_once(commands[c], input);
      if (t < 0) {
        std::fprintf(stderr, "%s did not run cleanly\n", commands[c][0]);
        return 1;
      }
      times[c].push_back(t);
    }
  }
  const double anchor = median(times[0]);
  const double subject = median(times[1]);
  std::printf("%.0f %.0f %.2f\n", anchor, subject, subject / anchor);
  return 0;
}
