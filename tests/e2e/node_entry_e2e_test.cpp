// Node entries converted by the full number syntax and cut by the list-input
// rules, end to end; and a configuration item too long for the text storage.

#include <gtest/gtest.h>

#include <string>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

constexpr std::string_view kConfig = "NODES\\\r\nSysop\r\n99999\r\n";

struct SentCase {
  std::string typed;
  std::string file;     // the page file written, in NODES
  std::string printed;  // the number's printed form in the report
};

TEST(NodeEntries, ConvertedByTheNumberSyntax) {
  const SentCase cases[] = {
      {"1 E 2", "PAGE.001", " 100 "},  // blanks inside a number are skipped
      {"&H10", "PAGE.00&", " 16 "},    // & is allowed in a name
      {"&HFFFF", "PAGE.00&", "-1 "},   // read as 16 bits: -1, accepted
      {"5%", "PAGE.005", " 5 "},      {"40000&", "PAGE.004", " 40000 "},
      {"  4  ", "PAGE.004", " 4 "},  // blanks around the entry do not reach the name
  };
  for (const SentCase& c : cases) {
    SCOPED_TRACE(c.typed);
    Sandbox box;
    box.write_config(kConfig);
    box.make_dir("NODES");
    const RunResult result = box.run(c.typed + "\rHi\r");
    ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
        << describe(result);
    EXPECT_EQ(result.out, std::string(kHead) + node_entry(c.typed) + std::string(kInstructions) +
                              message_entry("Hi") + sent_report(c.printed));
    EXPECT_EQ(box.read_file("NODES/" + c.file), "Sysop says: Hi\r\n");
  }
}

struct ErrorCase {
  std::string input;
  std::string before;  // the transcript before the report
  std::string error;
};

TEST(NodeEntries, ErrorsEndTheRun) {
  const ErrorCase cases[] = {
      // Beyond the single-precision range: before the message is asked for.
      {"1E39\rHi\r", std::string(kHead) + node_entry("1E39"), "Overflow"},
      {"1.5%\rHi\r", std::string(kHead) + node_entry("1.5%"), "Type mismatch"},
      // Quoted, the comma stays in the entry and then in the file name.
      {"\"1,2\"\rHi\r",
       std::string(kHead) + node_entry("\"1,2\"") + std::string(kInstructions) +
           message_entry("Hi"),
       "Bad file name"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.input);
    Sandbox box;
    box.write_config(kConfig);
    box.make_dir("NODES");
    const RunResult result = box.run(c.input);
    ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
        << describe(result);
    const auto report = split_report(result.out, c.error);
    ASSERT_TRUE(report) << result.out;
    EXPECT_EQ(report->before, c.before);
    EXPECT_TRUE(box.list("NODES").empty());
  }
}

TEST(NodeEntries, TwoFieldsAreRefusedWithRedoFromStart) {
  Sandbox box;
  box.write_config(kConfig);
  box.make_dir("NODES");
  const RunResult result = box.run("1,2\r2\rHi\r");
  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  EXPECT_EQ(result.out, std::string(kHead) + node_entry("1,2") + "\r\nRedo from start\r\n" +
                            node_entry("2") + std::string(kInstructions) + message_entry("Hi") +
                            sent_report(" 2 "));
}

// A 70,000-character item costs little more than an ordinary paging: under 16 MB in all,
// and, where the sanitizers' own allocator stands under the program, within 4 MB of an
// ordinary paging in the same build.
TEST(LongConfigurationItem, EndsWithAnErrorInLittleMemory) {
  Sandbox ordinary;
  ordinary.write_config(configuration("NODES\\"));
  ordinary.make_dir("NODES");
  const RunResult paging = ordinary.run("3\rHello\r");
  ASSERT_EQ(paging.out, sent_transcript()) << describe(paging);
  Sandbox box;
  box.write_config(std::string(70000, 'A') + "\r\nSysop\r\n8\r\n");
  const RunResult result = box.run("");
  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const bool out_of_space = split_report(result.out, "Out of string space").has_value();
  const bool too_long = split_report(result.out, "Illegal function call").has_value();
  EXPECT_TRUE(out_of_space || too_long) << result.out;
  EXPECT_TRUE(result.out.starts_with("\r\n\r\n")) << "one blank line before the report";
  EXPECT_LT(result.max_rss_kb, paging.max_rss_kb + 4 * 1024);
  if (!VORNEL_SANITIZED) {
    EXPECT_LT(result.max_rss_kb, 16 * 1024);
  }
}

}  // namespace
}  // namespace vornel_e2e
