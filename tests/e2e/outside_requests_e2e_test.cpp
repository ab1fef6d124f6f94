// Requests from outside to end the run (SIGTERM, SIGINT, SIGHUP) while the program reads or
// writes a file without ever waiting for input: one request ends the run, through its
// ordinary ending, and the process ends as the signal does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;

// The shell command that starts the program, waits until `ready` (a shell condition on the
// program's process number $pid) holds, sends one signal and tells how the program ended.
// The shell would start the program in the background with standard input from /dev/null
// and SIGINT ignored; it gets the shell's own input, and SIGINT as it was.
std::string signal_when(std::string_view ready, int signal_number) {
  return "exec 3<&0; env --default-signal=INT \"$VORNEL\" <&3 3<&- & pid=$!; until " +
         std::string(ready) + "; do sleep 0.01; done; kill -" + std::to_string(signal_number) +
         " $pid; wait $pid 2>/dev/null; echo \"status $?\" >&2";
}

// The program holds a descriptor of a file whose name ends so.
std::string holds(std::string_view name) {
  return "ls -l /proc/$pid/fd 2>/dev/null | grep -q '" + std::string(name) + "$'";
}

// A descriptor of the test's own, closed when it goes.
struct Descriptor {
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

class RequestsInLongWork : public ::testing::Test {
 protected:
  RunResult run_shell(std::string_view input, std::string command) const {
    RunOptions options;
    options.shell = std::move(command);
    return box_.run(input, options);
  }

  Sandbox box_;
};

class EndRequests : public RequestsInLongWork, public ::testing::WithParamInterface<int> {};

// A configuration that never ends: the program reads it for ever, never waiting.
TEST_P(EndRequests, EndAConfigurationThatNeverEnds) {
  box_.make_dir("NODES");
  fs::create_symlink("/dev/zero", box_.path("oxvrnl.cfg"));

  const RunResult result = run_shell("3\rHi\r", signal_when(holds("/dev/zero"), GetParam()));

  ASSERT_FALSE(result.timed_out) << describe(result);
  EXPECT_EQ(result.err, "status " + std::to_string(128 + GetParam()) + "\n");
  EXPECT_EQ(result.out, "\r\n");
  EXPECT_TRUE(box_.list("NODES").empty());
}

INSTANTIATE_TEST_SUITE_P(Outside, EndRequests, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The page file is a FIFO whose reader never reads, and it is full: the write of the line
// waits until the request comes, and ends there.
TEST_F(RequestsInLongWork, EndAWriteThatWaitsForAReaderThatNeverReads) {
  box_.write_config("NODES\\\r\nSysop\r\n8\r\n");
  box_.make_dir("NODES");
  const fs::path fifo = box_.path("NODES/PAGE.003");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0) << std::strerror(errno);
  const Descriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  const Descriptor filler(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(reader.fd, 0) << std::strerror(errno);
  ASSERT_GE(filler.fd, 0) << std::strerror(errno);
  const std::string block(4096, 'x');
  std::size_t filled = 0;
  for (ssize_t n = 0; (n = ::write(filler.fd, block.data(), block.size())) > 0;) {
    filled += static_cast<std::size_t>(n);
  }

  // Once it holds the FIFO, the program sleeps only in the write.
  const std::string waits_in_write =
      holds("PAGE.003") + " && [ \"$(cut -d' ' -f3 /proc/$pid/stat)\" = S ]";
  const RunResult result = run_shell("3\rHi\r", signal_when(waits_in_write, SIGTERM));

  ASSERT_FALSE(result.timed_out) << describe(result);
  EXPECT_EQ(result.err, "status " + std::to_string(128 + SIGTERM) + "\n");
  EXPECT_EQ(result.out, std::string(kHead) + node_entry("3") + std::string(kInstructions) +
                            message_entry("Hi"));
  std::string in_fifo;
  char chunk[4096];
  for (ssize_t n = 0; (n = ::read(reader.fd, chunk, sizeof chunk)) > 0;) {
    in_fifo.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(in_fifo, std::string(filled, 'x'));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace vornel_e2e
