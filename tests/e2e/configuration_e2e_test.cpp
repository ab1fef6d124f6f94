// The configuration file run end to end: each form of oxvrnl.cfg is judged by what the run
// does with its three items (the sender name in the page file, the page directory by where
// the file lands, the highest node by which entries are accepted), and bad files must end
// with the program's own error.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

using Names = std::vector<std::string>;

struct ConfigCase {
  const char* name;
  std::string_view config;
  std::string_view sender;
  const char* page_file;  // in NODES
  int max_node;
};

std::ostream& operator<<(std::ostream& out, const ConfigCase& c) {
  return out << c.name;
}

class ConfigItems : public ::testing::TestWithParam<ConfigCase> {};

// The node just above the highest is rejected, then the highest is accepted (or -1 when the
// highest is 0, since 0 itself is never accepted).
TEST_P(ConfigItems, GiveTheSenderThePageDirectoryAndTheHighestNode) {
  const ConfigCase& c = GetParam();
  const std::string above = std::to_string(c.max_node + 1);
  const std::string accepted = c.max_node > 0 ? std::to_string(c.max_node) : "-1";
  const std::string printed = c.max_node > 0 ? " " + accepted + " " : "-1 ";
  Sandbox box;
  box.write_config(c.config);
  box.make_dir("NODES");

  const RunResult result = box.run(above + "\r" + accepted + "\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  EXPECT_EQ(result.out, std::string(kHead) + node_entry(above) + std::string(kRejected) +
                            node_entry(accepted) + std::string(kInstructions) +
                            message_entry("Hi") + sent_report(printed));
  EXPECT_EQ(box.list(), (Names{"NODES", "oxvrnl.cfg"}));
  EXPECT_EQ(box.list("NODES"), Names{c.page_file});
  EXPECT_EQ(box.read_file(std::string("NODES/") + c.page_file),
            std::string(c.sender) + " says: Hi\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ConfigItems,
    ::testing::Values(
        ConfigCase{"three_lines", "NODES\\\r\nThe Sysop\r\n8\r\n", "The Sysop", "PAGE.008", 8},
        ConfigCase{"one_line", "NODES\\,The Sysop,8\r\n", "The Sysop", "PAGE.008", 8},
        ConfigCase{"no_final_line_end", "NODES\\\r\nThe Sysop\r\n8", "The Sysop", "PAGE.008", 8},
        ConfigCase{"end_mark_after_third_item",
                   "NODES\\\r\nThe Sysop\r\n8\r\n\x1A"
                   "junk, never read\r\n",
                   "The Sysop", "PAGE.008", 8},
        ConfigCase{"unquoted_comma_in_sender", "NODES\\\r\nSmith, John\r\n8\r\n", "Smith",
                   "PAGE.00-", 0},
        ConfigCase{"quoted_comma_in_sender", "NODES\\\r\n\"Smith, John\"\r\n8\r\n", "Smith, John",
                   "PAGE.008", 8},
        ConfigCase{"number_then_word", "NODES\\\r\nThe Sysop\r\n8 nodes\r\n", "The Sysop",
                   "PAGE.008", 8},
        ConfigCase{"word_for_number", "NODES\\\r\nThe Sysop\r\nten\r\n", "The Sysop", "PAGE.00-",
                   0},
        ConfigCase{"number_then_letters", "NODES\\\r\nThe Sysop\r\n12abc\r\n", "The Sysop",
                   "PAGE.001", 12}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

struct FailingConfig {
  const char* name;
  std::string_view config;
};

std::ostream& operator<<(std::ostream& out, const FailingConfig& c) {
  return out << c.name;
}

class MissingItem : public ::testing::TestWithParam<FailingConfig> {};

// The run ends before the banner: the dialogue's blank line, then the report.
TEST_P(MissingItem, EndsWithInputPastEndOfFileBeforeTheBanner) {
  Sandbox box;
  box.write_config(GetParam().config);
  box.make_dir("NODES");

  const RunResult result = box.run("8\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, "Input past end of file");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, "\r\n");
  EXPECT_EQ(box.list(), (Names{"NODES", "oxvrnl.cfg"}));
  EXPECT_EQ(box.list("NODES"), Names{});
}

INSTANTIATE_TEST_SUITE_P(Forms, MissingItem,
                         ::testing::Values(FailingConfig{"empty_file", ""},
                                           FailingConfig{"two_items", "NODES\\\r\nThe Sysop\r\n"},
                                           FailingConfig{"end_mark_before_third_item",
                                                         "NODES\\\r\nThe Sysop\r\n\x1A"
                                                         "8\r\n"},
                                           FailingConfig{"lf_line_ends",
                                                         "NODES\\\nThe Sysop\n8\n"}),
                         [](const ::testing::TestParamInfo<FailingConfig>& info) {
                           return std::string(info.param.name);
                         });

// The location of the report that ends a run with the given configuration.
std::string input_past_end_location(std::string_view config) {
  Sandbox box;
  box.write_config(config);
  const RunResult result = box.run("");
  const auto report = split_report(result.out, "Input past end of file");
  EXPECT_TRUE(report) << result.out;
  return report ? report->location : "";
}

// With LF alone at the line ends every line runs into the first item, so the read that fails
// is that of the second item, as with a file of one item.
TEST(ConfigLineEnds, LfAloneFailsAtTheSecondItem) {
  const std::string lf_only = input_past_end_location("NODES\\\nThe Sysop\n8\n");
  EXPECT_EQ(lf_only, input_past_end_location("NODES\\\r\n"));
  EXPECT_NE(lf_only, input_past_end_location("NODES\\\r\nThe Sysop\r\n"));
}

TEST(ConfigPageDirectory, TabAfterTheDirectoryStaysAndMakesABadFileName) {
  Sandbox box;
  box.write_config("NODES\\\t\r\nThe Sysop\r\n8\r\n");
  box.make_dir("NODES");

  const RunResult result = box.run("8\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, "Bad file name");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, std::string(kHead) + node_entry("8") + std::string(kInstructions) +
                                message_entry("Hi"));
  EXPECT_EQ(box.list(), (Names{"NODES", "oxvrnl.cfg"}));
  EXPECT_EQ(box.list("NODES"), Names{});
}

// Smith, John unquoted makes John the third item: every node above 0 is rejected, and the
// run only ends when the input does.
TEST(ConfigSender, UnquotedCommaLeavesNoNodeAboveZero) {
  Sandbox box;
  box.write_config("NODES\\\r\nSmith, John\r\n8\r\n");
  box.make_dir("NODES");

  const RunResult result = box.run("1\r8\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, "Input past end of file");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, std::string(kHead) + node_entry("1") + std::string(kRejected) +
                                node_entry("8") + std::string(kRejected) +
                                std::string(kNodePrompt));
  EXPECT_EQ(box.list("NODES"), Names{});
}

TEST(ConfigFile, MissingEndsWithFileNotFoundAfterTheBlankLine) {
  Sandbox box;

  const RunResult result = box.run("3\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, "File not found");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(result.out,
            "\r\n\r\nFile not found in module VRNL11   at address " + report->location + "\r\n");
  EXPECT_EQ(box.list(), Names{});
}

std::string random_bytes(std::size_t count) {
  std::mt19937 generator(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(generator));
  return bytes;
}

struct BadConfig {
  const char* name;
  std::string config;
};

// Garbage in the configuration file ends the run in time with a transcript or the
// program's own error report: never a crash or a hang.
TEST(ConfigFile, GarbageEndsWithATranscriptOrAnErrorReport) {
  const BadConfig configs[] = {
      {"a megabyte of random bytes", random_bytes(1 << 20)},
      {"100000 letters without a line end", std::string(100000, 'A')},
      {"100000 commas", std::string(100000, ',')},
  };
  for (const BadConfig& c : configs) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write_config(c.config);
    box.make_dir("NODES");

    const RunResult result = box.run("1\rHi\r");

    ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
        << describe(result);
    EXPECT_TRUE(result.out.starts_with("\r\n")) << result.out;
    EXPECT_TRUE(ends_with_any_report(result.out) || result.out.ends_with(sent_report(" 1 ")))
        << result.out.substr(0, 2000);
  }
}

}  // namespace
}  // namespace vornel_e2e
