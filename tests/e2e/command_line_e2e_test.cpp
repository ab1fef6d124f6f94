// The two questions of the command line, answered as Unix commands answer
// them, and every other argument passed over.

#include <gtest/gtest.h>

#include <string>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

struct Question {
  const char* name;
  const char* arguments;
  const char* first_line;
};

std::ostream& operator<<(std::ostream& out, const Question& q) {
  return out << q.name;
}

class CommandLineQuestion : public ::testing::TestWithParam<Question> {};

// The answer goes to standard output with status 0, before anything else:
// no configuration read (there is none), no input taken, no file made.
TEST_P(CommandLineQuestion, IsAnsweredAndNothingElseHappens) {
  Sandbox box;
  RunOptions options;
  options.shell = std::string("exec \"$VORNEL\" ") + GetParam().arguments;
  const RunResult result = box.run("3\rHello\r", options);
  ASSERT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), GetParam().first_line);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(box.list().empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLineQuestion,
    ::testing::Values(Question{"Version", "--version", "vornel 1.1\n"},
                      Question{"Help", "--help", "Usage: vornel [--help | --version]\n"},
                      Question{"FirstOfTheTwo", "x --version --help", "vornel 1.1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpNamesTheManual) {
  Sandbox box;
  RunOptions options;
  options.shell = "exec \"$VORNEL\" --help";
  const RunResult result = box.run("", options);
  EXPECT_NE(result.out.find("man vornel"), std::string::npos) << result.out;
}

// An answer that cannot be written is told, with status 1.
TEST(CommandLine, AnswerThatCannotBeWrittenFails) {
  Sandbox box;
  RunOptions options;
  options.shell = "exec \"$VORNEL\" --help > /dev/full";
  const RunResult result = box.run("", options);
  ASSERT_TRUE(result.exited) << describe(result);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "vornel: standard output: No space left on device\n");
}

// Other arguments change nothing: the dialogue runs as without them.
TEST(CommandLine, OtherArgumentsAreIgnored) {
  Sandbox box;
  box.write_config("NODES\\\r\nSysop\r\n8\r\n");
  box.make_dir("NODES");
  RunOptions plain;
  RunOptions with_arguments;
  with_arguments.shell = "exec \"$VORNEL\" -h --helps /x";
  const RunResult first = box.run("3\rHi\r", plain);
  const RunResult second = box.run("3\rHi\r", with_arguments);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(box.read_file("NODES/PAGE.003"), "Sysop says: Hi\r\n");
}

}  // namespace
}  // namespace vornel_e2e
