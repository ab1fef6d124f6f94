#include "e2e/run_program.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace vornel_e2e {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReportMiddle = " in module VRNL11   at address ";
constexpr std::size_t kLocationLength = 9;  // SSSS:OOOO

[[noreturn]] void fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The part of an environment entry up to and with its =.
std::string_view entry_name(std::string_view entry) {
  return entry.substr(0, entry.find('=') + 1);
}

// The environment without NO87, which would make the program print its value first, with
// the given entries in place of those of the same name.
std::vector<std::string> program_environment(const std::vector<std::string>& given) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = entry_name(*entry);
    const bool replaced = std::any_of(given.begin(), given.end(), [&](const std::string& other) {
      return entry_name(other) == name;
    });
    if (name != "NO87=" && !replaced) entries.emplace_back(*entry);
  }
  entries.insert(entries.end(), given.begin(), given.end());
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the child needs, prepared before the fork: after it only async-signal-safe
// calls are made.
struct ChildSetup {
  std::string binary;
  std::string work;
  std::string stdin_path;
  std::string stdout_path;
  std::string stderr_path;
  int pipe_read = -1;  // standard input from this pipe when not -1
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::optional<Account> user;
  std::optional<rlim_t> open_files;
  std::optional<rlim_t> file_size;
  bool directory_removed = false;
  bool input_closed = false;
};

// Gives up this process's user, group and other groups for those of the account.
bool become(const Account& user) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
}

[[noreturn]] void run_child(const ChildSetup& setup) {
  ::setsid();
  ::signal(SIGPIPE, SIG_DFL);
  // The standard handles are opened as this process's user; only their copies reach the
  // program, and no descriptor this process inherited, so its first free one is 3.
  const int in =
      setup.pipe_read != -1 ? setup.pipe_read : ::open(setup.stdin_path.c_str(), O_RDONLY);
  const int out = ::open(setup.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open(setup.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0) ::_exit(126);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
  if (::close_range(3, ~0U, 0) != 0) ::_exit(126);
  if (setup.user && !become(*setup.user)) ::_exit(126);
  if (setup.open_files) {
    const struct rlimit limit { *setup.open_files, *setup.open_files };
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  if (setup.file_size) {
    const struct rlimit limit { *setup.file_size, *setup.file_size };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (::chdir(setup.work.c_str()) != 0) ::_exit(126);
  if (setup.directory_removed && ::rmdir(setup.work.c_str()) != 0) ::_exit(126);
  if (setup.input_closed) ::close(0);
  ::execve(setup.binary.c_str(), setup.argv.data(), setup.envp.data());
  ::_exit(127);
}

// The child's setup for a run in `work` whose standard handles' files lie in `root`, named
// with the suffix.
ChildSetup child_setup(const fs::path& root, const fs::path& work, const RunOptions& options,
                       std::vector<std::string>& args, std::vector<std::string>& env,
                       const std::string& suffix) {
  const bool shell = !options.shell.empty();
  const char* program = options.preloadable ? VORNEL_PRELOADABLE_BINARY : VORNEL_BINARY;
  // A build for another machine runs the program under an emulator, whose words come first.
  args = {VORNEL_EMULATOR program};
  if (shell) args = {"/bin/sh", "-c", options.shell};
  env = program_environment(options.environment);
  const char* command =
      options.preloadable ? VORNEL_SHELL_PRELOADABLE_COMMAND : VORNEL_SHELL_COMMAND;
  if (shell) env.emplace_back(std::string("VORNEL=") + command);
  return {args.front(),
          (work / options.directory).lexically_normal().string(),
          (root / ("stdin" + suffix)).string(),
          (root / ("stdout" + suffix)).string(),
          (root / ("stderr" + suffix)).string(),
          -1,
          pointers_to(args),
          pointers_to(env),
          options.user,
          options.open_files,
          options.file_size,
          options.directory_removed,
          options.input_closed};
}

// Feeds the pipe as far as it takes bytes without blocking; closes it when all are in or
// the reader has gone.
void feed(int& fd, std::string_view& pending) {
  pollfd waiting{fd, POLLOUT, 0};
  ssize_t written = 0;
  if (!pending.empty()) {
    if (::poll(&waiting, 1, 5) <= 0) return;
    written = ::write(fd, pending.data(), pending.size());
    if (written > 0) pending.remove_prefix(static_cast<std::size_t>(written));
  }
  if (pending.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
    ::close(fd);
    fd = -1;
  }
}

// Waits for the child, feeding the pipe meanwhile; kills its session after the limit.
RunResult wait_for(pid_t pid, int pipe_write, std::string_view pending,
                   std::chrono::milliseconds limit) {
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      result.timed_out = true;
      break;
    }
    if (pipe_write >= 0) {
      feed(pipe_write, pending);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (pipe_write >= 0) ::close(pipe_write);
  result.exited = WIFEXITED(status);
  if (result.exited) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.max_rss_kb = usage.ru_maxrss;
  return result;
}

// The last line of out, which must end with CR LF and have a CR LF before it: the offset of
// that earlier CR LF and the line's text.
std::optional<std::pair<std::size_t, std::string_view>> last_line(std::string_view out) {
  if (out.size() < 4 || !out.ends_with("\r\n")) return std::nullopt;
  const std::size_t start = out.rfind("\r\n", out.size() - 3);
  if (start == std::string_view::npos) return std::nullopt;
  return std::pair{start, out.substr(start + 2, out.size() - 2 - (start + 2))};
}

// True for four upper-case hexadecimal digits, a colon and four more.
bool is_location(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  if (text.size() != kLocationLength || text[4] != ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && kDigits.find(text[i]) == std::string_view::npos) return false;
  }
  return true;
}

// The location of a report line of any text, if the line has the report's form.
std::optional<std::string> report_location(std::string_view line) {
  if (line.size() < kReportMiddle.size() + kLocationLength) return std::nullopt;
  const std::string_view location = line.substr(line.size() - kLocationLength);
  const std::string_view middle =
      line.substr(line.size() - kLocationLength - kReportMiddle.size(), kReportMiddle.size());
  if (middle != kReportMiddle || !is_location(location)) return std::nullopt;
  return std::string(location);
}

}  // namespace

bool under_emulation() {
  const char* const emulator[] = {VORNEL_EMULATOR nullptr};
  return emulator[0] != nullptr;
}

std::string describe(const RunResult& result) {
  std::ostringstream text;
  if (result.timed_out) {
    text << "timed out";
  } else if (result.exited) {
    text << "exited with status " << result.exit_status;
  } else {
    text << "killed by signal " << result.signal;
  }
  if (!result.err.empty()) text << "; standard error: " << result.err;
  return text.str();
}

Sandbox::Sandbox() : Sandbox(fs::path()) {}

Sandbox::Sandbox(const fs::path& work) {
  std::string pattern = (fs::temp_directory_path() / "vnXXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  root_ = pattern;
  work_ = work.empty() ? root_ / "work" : work;
  fs::create_directories(work_);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void Sandbox::write_file(const std::string& name, std::string_view bytes) const {
  write_whole(work_ / name, bytes);
}

void Sandbox::make_dir(const std::string& name) const {
  fs::create_directories(work_ / name);
}

void Sandbox::open_to_others() const {
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

// A read that fails midway (a file gone stale on a network share) gives what
// came before, as the stream's own copy leaves it.
std::optional<std::string> read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::optional<std::string> Sandbox::read_file(const std::string& name) const {
  if (!fs::is_regular_file(work_ / name)) return std::nullopt;
  return read_whole(work_ / name);
}

std::vector<std::string> Sandbox::list(const std::string& dir) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work_ / dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

fs::file_time_type Sandbox::mtime(const std::string& name) const {
  return fs::last_write_time(work_ / name);
}

void Sandbox::set_mtime(const std::string& name, fs::file_time_type time) const {
  fs::last_write_time(work_ / name, time);
}

RunResult Sandbox::run(std::string_view input, InputKind kind,
                       std::chrono::milliseconds limit) const {
  return start(input, kind, limit, {});
}

RunResult Sandbox::run(std::string_view input, const RunOptions& options) const {
  return start(input, options.input, std::chrono::seconds(10), options);
}

RunResult Sandbox::start(std::string_view input, InputKind kind, std::chrono::milliseconds limit,
                         const RunOptions& options) const {
  std::vector<std::string> args;
  std::vector<std::string> env;
  ChildSetup setup = child_setup(root_, work_, options, args, env, "");
  int pipe_ends[2] = {-1, -1};
  if (kind == InputKind::file) {
    write_whole(setup.stdin_path, input);
  } else {
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) fail("pipe2");
    ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
    setup.pipe_read = pipe_ends[0];
  }

  // A program that stops reading must not end this process through SIGPIPE.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) run_child(setup);
  if (pipe_ends[0] >= 0) ::close(pipe_ends[0]);
  RunResult result = wait_for(pid, pipe_ends[1], input, limit);
  ::sigaction(SIGPIPE, &previous, nullptr);

  result.out = read_whole(setup.stdout_path);
  result.err = read_whole(setup.stderr_path);
  return result;
}

std::vector<RunResult> Sandbox::run_together(const std::vector<std::string>& inputs,
                                             const RunOptions& options) const {
  struct Run {
    std::vector<std::string> args;
    std::vector<std::string> env;
    ChildSetup setup;
    int pipe_write = -1;
    pid_t pid = -1;
  };
  std::vector<Run> runs(inputs.size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    Run& run = runs[k];
    std::string suffix = ".";  // built in two steps: GCC 12 warns of "." + to_string(k)
    suffix += std::to_string(k);
    run.setup = child_setup(root_, work_, options, run.args, run.env, suffix);
    int pipe_ends[2] = {-1, -1};
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) fail("pipe2");
    run.setup.pipe_read = pipe_ends[0];
    run.pipe_write = pipe_ends[1];
  }
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  for (Run& run : runs) {
    run.pid = ::fork();
    if (run.pid < 0) fail("fork");
    if (run.pid == 0) run_child(run.setup);
    ::close(run.setup.pipe_read);
  }
  // Redirected output reaches its file before the program waits for input, so a run that
  // has shown its node prompt waits for its first byte. Then the inputs, small enough for a
  // pipe, go in at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (const Run& run : runs) {
    while (read_whole(run.setup.stdout_path).find(kNodePrompt) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (::write(runs[k].pipe_write, inputs[k].data(), inputs[k].size()) < 0) fail("write");
  }
  for (Run& run : runs) ::close(run.pipe_write);
  std::vector<RunResult> results;
  for (Run& run : runs) {
    RunResult result = wait_for(run.pid, -1, {}, std::chrono::seconds(10));
    result.out = read_whole(run.setup.stdout_path);
    result.err = read_whole(run.setup.stderr_path);
    results.push_back(std::move(result));
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  return results;
}

std::string node_entry(std::string_view typed) {
  return std::string(kNodePrompt) + std::string(typed) + "\r\n";
}

std::string message_entry(std::string_view typed) {
  return "> " + std::string(typed) + "\r\n";
}

std::string sent_report(std::string_view printed) {
  return "\r\n** MESSAGE SENT TO NODE" + std::string(printed) + "**\r\n";
}

std::string configuration(std::string_view page_dir) {
  return std::string(page_dir) + "\r\nThe Sysop\r\n8\r\n";
}

std::string sent_transcript() {
  return std::string(kHead) + node_entry("3") + std::string(kInstructions) +
         message_entry("Hello") + sent_report(" 3 ");
}

std::optional<Report> split_report(std::string_view out, std::string_view error_text) {
  const auto line = last_line(out);
  if (!line || !line->second.starts_with(error_text)) return std::nullopt;
  auto location = report_location(line->second);
  if (!location ||
      line->second.size() != error_text.size() + kReportMiddle.size() + kLocationLength) {
    return std::nullopt;
  }
  return Report{std::string(out.substr(0, line->first)), *location};
}

bool ends_with_any_report(std::string_view out) {
  const auto line = last_line(out);
  return line && line->second.size() > kReportMiddle.size() + kLocationLength &&
         report_location(line->second).has_value();
}

int status_told_by(std::string_view transcript) {
  // The reports the system writes, with their error numbers.
  static constexpr std::pair<std::string_view, int> kReports[] = {
      {"Illegal function call", 5},
      {"Overflow", 6},
      {"Out of memory", 7},
      {"Division by zero", 11},
      {"Type mismatch", 13},
      {"Out of string space", 14},
      {"Device timeout", 24},
      {"Device fault", 25},
      {"Out of paper", 27},
      {"Internal error", 51},
      {"Bad file name or number", 52},
      {"File not found", 53},
      {"Bad file mode", 54},
      {"File already open", 55},
      {"Device I/O error", 57},
      {"Disk full", 61},
      {"Input past end of file", 62},
      {"Bad file name", 64},
      {"Too many files", 67},
      {"Device unavailable", 68},
      {"Permission denied", 70},
      {"Disk not ready", 71},
      {"Disk-media error", 72},
      {"Path/File access error", 75},
      {"Path not found", 76},
  };
  const std::size_t module = transcript.find(" in module ");
  if (module != std::string_view::npos) {
    const std::size_t line = transcript.rfind('\n', module);
    const std::size_t start = line == std::string_view::npos ? 0 : line + 1;
    const std::string_view text = transcript.substr(start, module - start);
    for (const auto& [report, number] : kReports) {
      if (text == report) return number;
    }
    return -1;
  }
  if (transcript.find("*Break*") != std::string_view::npos) return 1;
  if (transcript.find("** NO MESSAGE SENT **") != std::string_view::npos) return 1;
  if (transcript.find("** MESSAGE SENT TO NODE") != std::string_view::npos) return 0;
  return -1;
}

}  // namespace vornel_e2e
