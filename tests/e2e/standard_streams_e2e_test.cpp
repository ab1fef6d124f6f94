// Redirected standard input and output shared with other processes, end to end: what the
// program leaves of its input for the next reader, what reaches its output by every way out,
// and outputs that refuse the bytes.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/host_conditions.hpp"
#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

using Names = std::vector<std::string>;

// The transcript of one paging of node `node` with message `message`.
std::string paging(std::string_view node, std::string_view message) {
  std::string printed = " ";
  printed += node;
  printed += ' ';
  std::string out(kHead);
  out += node_entry(node);
  out += kInstructions;
  out += message_entry(message);
  out += sent_report(printed);
  return out;
}

class SharedStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write_config("NODES\\\r\nSysop\r\n8\r\n");
    box_.make_dir("NODES");
  }

  RunResult run_shell(std::string_view input, std::string command,
                      InputKind kind = InputKind::file) {
    RunOptions options;
    options.shell = std::move(command);
    options.input = kind;
    RunResult result = box_.run(input, options);
    // The shell's own status: the program's is the one the shell prints.
    EXPECT_TRUE(result.exited && result.exit_status == 0) << describe(result) << result.err;
    return result;
  }

  Sandbox box_;
};

struct RestCase {
  const char* name;
  std::string rest;  // what follows the paging's lines, which the program does not use
};

TEST_F(SharedStreams, TheNextReaderOfAnInputFileGetsExactlyWhatTheProgramLeft) {
  const RestCase cases[] = {
      {"nothing left", ""},
      {"a line left", "rest of it\n"},
      {"a line feed left", "\n"},
      {"more than a block left", std::string(20000, 'x') + "\r\nend\n"},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_shell("3\rHi\r" + c.rest, "\"$VORNEL\"; echo ---; cat");
    EXPECT_EQ(result.out, paging("3", "Hi") + "---\n" + c.rest);
  }
}

TEST_F(SharedStreams, TwoRunsFromOnePipeEachTakeTheirOwnLines) {
  for (const InputKind kind : {InputKind::pipe, InputKind::file}) {
    SCOPED_TRACE(kind == InputKind::pipe ? "pipe" : "file");
    const RunResult result = run_shell("3\rHi\r4\rHo\r", "\"$VORNEL\"; \"$VORNEL\"", kind);
    EXPECT_EQ(result.out, paging("3", "Hi") + paging("4", "Ho"));
    EXPECT_EQ(box_.list("NODES"), (Names{"PAGE.003", "PAGE.004"}));
    EXPECT_EQ(box_.read_file("NODES/PAGE.003"), "Sysop says: Hi\r\n");
    EXPECT_EQ(box_.read_file("NODES/PAGE.004"), "Sysop says: Ho\r\n");
    for (const std::string& name : box_.list("NODES")) {
      std::filesystem::remove(box_.path("NODES/" + name));
    }
  }
}

struct RefusingOutputCase {
  const char* name;
  std::string command;
};

// The output refuses every byte or loses its reader; the run goes on to its end, and the page
// is sent.
TEST_F(SharedStreams, OutputThatRefusesTheBytesIsPassedOver) {
  const RefusingOutputCase cases[] = {
      {"a full device", "\"$VORNEL\" >/dev/full; echo \"status $?\" >&2"},
      {"a reader that has gone", "{ sleep 0.1; \"$VORNEL\"; echo \"status $?\" >&2; } | true"},
      {"a reader that goes after the first bytes",
       "{ \"$VORNEL\"; echo \"status $?\" >&2; } | head -c 3 >/dev/null"},
  };
  for (const RefusingOutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_shell("3\rHi\r", c.command);
    EXPECT_EQ(result.err, "status 0\n");
    EXPECT_EQ(box_.read_file("NODES/PAGE.003"), "Sysop says: Hi\r\n");
    std::filesystem::remove(box_.path("NODES/PAGE.003"));
  }
}

struct LateSignalCase {
  const char* name;
  const char* raise_after;  // the call on a standard handle that the signal follows
  InputKind input;
  std::string out;  // what the program wrote, then what the next reader got
};

// A signal that ends the process at once comes just as a call on a standard handle returns:
// its handler settles the standard handles, and must not write those bytes again, nor take
// those bytes from the input pipe once more, which belong to the next reader then. The first
// write of the output is the blank line, as the configuration is opened; the read that takes
// the bytes used from the pipe comes at the end.
TEST_F(SharedStreams, ASignalAsACallOnAStandardHandleReturnsDoesNotRepeatIt) {
  const std::string input = "3\rHi\rafter\n";
  const LateSignalCase cases[] = {
      {"after a write of the output", "stdout", InputKind::file, "\r\n" + input},
      {"after the read that takes the bytes used from the pipe", "stdin", InputKind::pipe,
       paging("3", "Hi") + "after\n"},
  };
  for (const LateSignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.preloadable = true;
    options.input = c.input;
    options.environment = {
        std::string("LATE_SIGNAL_SHIM=") + VORNEL_LATE_SIGNAL_SHIM,
        std::string("VORNEL_SHIM_RAISE=") + c.raise_after,
        sanitizer_options_with_shim_first(),
    };
    // Only the program gets the shim.
    options.shell =
        "{ LD_PRELOAD=\"$LATE_SIGNAL_SHIM\" \"$VORNEL\"; } 2>/dev/null; echo \"status $?\" >&2; "
        "cat";
    const RunResult result = box_.run(input, options);

    EXPECT_EQ(result.err, "status " + std::to_string(128 + SIGUSR1) + "\n") << describe(result);
    EXPECT_EQ(result.out, c.out);
  }
}

// The program waits for the message on a pipe that stays open; once its prompt has come out,
// SIGTERM ends the run, and everything written before stays in the output.
TEST_F(SharedStreams, TermSignalAtAPromptOnAPipeKeepsWhatWasWritten) {
  const RunResult result = run_shell("",
                                     "mkfifo in; \"$VORNEL\" <in >out & pid=$!; "
                                     "exec 3>in; printf '3\\r' >&3; "
                                     "until grep -q 'abort' out 2>/dev/null; do sleep 0.01; done; "
                                     "kill -TERM $pid; wait $pid; echo \"status $?\" >&2");
  EXPECT_TRUE(result.err.ends_with("status 143\n")) << result.err;
  const std::string before = std::string(kHead) + node_entry("3") + std::string(kInstructions);
  const std::optional<std::string> out = box_.read_file("out");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->starts_with(before + "> ")) << *out;
  EXPECT_EQ(box_.list("NODES"), Names{});
}

}  // namespace
}  // namespace vornel_e2e
