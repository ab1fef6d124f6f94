// The paging dialogue run end to end with redirected standard input and output: the
// transcript, the page files written and the errors that end a run.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

using Names = std::vector<std::string>;

// A sandbox with a page directory NODES and a configuration that names it.
class Paging : public ::testing::Test {
 protected:
  // The three items are the page directory, the sender's name and the highest node number, one to
  // a line. The directory ends in a backslash because the program puts the file name straight
  // after it.
  void SetUp() override {
    box_.write_config("NODES\\\r\nSysop\r\n8\r\n");
    box_.make_dir("NODES");
  }

  // The expected status is worked out from the output itself, so a run that ends in an error
  // report passes here too, and each test then checks the output it wants. EXPECT is used since
  // ASSERT cannot return from a function that has a result.
  RunResult run(std::string_view input) {
    RunResult result = box_.run(input);
    EXPECT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
        << describe(result);
    return result;
  }

  Sandbox box_;
};

struct InputForm {
  const char* name;
  InputKind kind;
  std::string_view bytes;
};

// The transcript is one literal here, so it does not follow a change to kHead, node_entry and the
// other helpers from which later tests build theirs.
TEST(PagingRoad, OnePagingWritesThePageFileAndTheTranscript) {
  // All three forms must give the same result. If CR LF were taken as two line ends, the LF left
  // after the 3 would spoil the message line.
  const InputForm forms[] = {
      {"lines ended by CR, from a file", InputKind::file, "3\rHello\r"},
      {"lines ended by CR, from a pipe", InputKind::pipe, "3\rHello\r"},
      {"lines ended by CR LF, from a file", InputKind::file, "3\r\nHello\r\n"},
  };
  for (const InputForm& form : forms) {
    SCOPED_TRACE(form.name);
    // A new sandbox for each form keeps the PAGE.003 of one round from satisfying the checks of
    // the next.
    Sandbox box;
    box.write_config("NODES\\\r\nSysop\r\n8\r\n");
    box.make_dir("NODES");

    const RunResult result = box.run(form.bytes, form.kind);

    ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
        << describe(result);
    EXPECT_EQ(result.out,
              "\r\n"
              "Vornel Version 1.1 by Oxbarrow\r\n"
              "\r\n"
              "Enter node # to page: 3\r\n"
              "Enter your one line message up to 60 characters.\r\n"
              "Enter a blank line to abort.\r\n"
              "> Hello\r\n"
              "\r\n"
              "** MESSAGE SENT TO NODE 3 **\r\n");
    EXPECT_EQ(result.err, "");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces; a list of one name needs none.
    EXPECT_EQ(box.list(), (Names{"NODES", "oxvrnl.cfg"}));
    EXPECT_EQ(box.list("NODES"), Names{"PAGE.003"});
    EXPECT_EQ(box.read_file("NODES/PAGE.003"), "Sysop says: Hello\r\n");
  }
}

TEST_F(Paging, RejectedEntriesArePromptedAgainUntilOneIsInRange) {
  // With a limit of 8, the blank line, abc, 0 and 9 are each refused and 8 is taken, so the upper
  // bound is tested on both sides.
  const RunResult result = run("\rabc\r0\r9\r8\rHi\r");

  EXPECT_EQ(result.out, std::string(kHead) + node_entry("") + std::string(kRejected) +
                            node_entry("abc") + std::string(kRejected) + node_entry("0") +
                            std::string(kRejected) + node_entry("9") + std::string(kRejected) +
                            node_entry("8") + std::string(kInstructions) + message_entry("Hi") +
                            sent_report(" 8 "));
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.008"});
  EXPECT_EQ(box_.read_file("NODES/PAGE.008"), "Sysop says: Hi\r\n");
}

// The range test refuses 0 but lets -2 through. The minus sign is the entry's first character and
// so ends the extension, and in the report it stands where a positive number has a blank.
TEST_F(Paging, NegativeNodeIsAcceptedAndReportedWithItsSign) {
  const RunResult result = run("-2\rHi\r");

  EXPECT_EQ(result.out, std::string(kHead) + node_entry("-2") + std::string(kInstructions) +
                            message_entry("Hi") + "\r\n** MESSAGE SENT TO NODE-2 **\r\n");
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.00-"});
  EXPECT_EQ(box_.read_file("NODES/PAGE.00-"), "Sysop says: Hi\r\n");
}

// The printed text carries its own blanks, since sent_report is given it with them: " 7 " for 7,
// but "-2 " for a negative number.
struct NameCase {
  const char* name;
  std::string_view entry;
  const char* page_file;
  std::string_view printed;  // the node number in the report
};

// GoogleTest prints a parameter through this operator when a case fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const NameCase& c) {
  return out << c.name;
}

class PageFileName : public ::testing::TestWithParam<NameCase> {};

// Only the first character of the entry reaches the extension of the page file's name; the
// report shows the entry's number.
TEST_P(PageFileName, FollowsTheEntryTextAndTheReportItsNumber) {
  const NameCase& c = GetParam();
  Sandbox box;
  // The limit is 99 rather than the 8 of the Paging fixture, so that the entry 12 is in range.
  box.write_config("NODES\\\r\nSysop\r\n99\r\n");
  box.make_dir("NODES");

  const RunResult result = box.run(std::string(c.entry) + "\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  EXPECT_EQ(result.out, std::string(kHead) + node_entry(c.entry) + std::string(kInstructions) +
                            message_entry("Hi") + sent_report(c.printed));
  EXPECT_EQ(box.list("NODES"), Names{c.page_file});
  EXPECT_EQ(box.read_file(std::string("NODES/") + c.page_file), "Sysop says: Hi\r\n");
}

// Entries 1 and 12 both lead to PAGE.001, though the report tells them apart. For 03 the file
// takes the character 0 while the report gives the number 3.
INSTANTIATE_TEST_SUITE_P(Entries, PageFileName,
                         ::testing::Values(NameCase{"entry_1", "1", "PAGE.001", " 1 "},
                                           NameCase{"entry_7", "7", "PAGE.007", " 7 "},
                                           NameCase{"entry_12", "12", "PAGE.001", " 12 "},
                                           NameCase{"entry_03", "03", "PAGE.000", " 3 "},
                                           NameCase{"entry_minus_2", "-2", "PAGE.00-", "-2 "},
                                           NameCase{"entry_5abc", "5abc", "PAGE.005", " 5 "}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           // Test names may hold only letters, digits and underscores here and
                           // must be unique, hence entry_minus_2 for -2.
                           return std::string(info.param.name);
                         });

// 2.5 lies between 1 and 8, so the prompt takes it. The message is still asked for and echoed, and
// the error comes only when the page file is to be opened.
TEST_F(Paging, EntryWithAFractionPassesTheRangeTestAndMakesABadFileName) {
  const RunResult result = run("2.5\rHi\r");

  const auto report = split_report(result.out, "Bad file name");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, std::string(kHead) + node_entry("2.5") + std::string(kInstructions) +
                                message_entry("Hi"));
  EXPECT_EQ(box_.list("NODES"), Names{});
}

// BBS and PAGE.001 run together into BBSPAGE.001, whose base name of seven characters is still
// valid. The page therefore lands beside the directory and the directory stays empty.
TEST(PageDirectory, WithoutATrailingSeparatorIsJoinedUnchanged) {
  Sandbox box;
  box.write_config("BBS\r\nSysop\r\n8\r\n");
  box.make_dir("BBS");

  const RunResult result = box.run("1\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  EXPECT_EQ(result.out, std::string(kHead) + node_entry("1") + std::string(kInstructions) +
                            message_entry("Hi") + sent_report(" 1 "));
  EXPECT_EQ(box.list(), (Names{"BBS", "BBSPAGE.001", "oxvrnl.cfg"}));
  EXPECT_EQ(box.list("BBS"), Names{});
  EXPECT_EQ(box.read_file("BBSPAGE.001"), "Sysop says: Hi\r\n");
}

// NODES joined with page.001 gives a base name of nine characters: a dot goes in front of
// the ninth, and the dot of the extension is then a second one.
TEST(PageDirectory, WithoutASeparatorCanMakeTheBaseNameTooLong) {
  Sandbox box;
  box.write_config("NODES\r\nSysop\r\n8\r\n");
  box.make_dir("NODES");

  const RunResult result = box.run("1\rHi\r");

  ASSERT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, "Bad file name");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, std::string(kHead) + node_entry("1") + std::string(kInstructions) +
                                message_entry("Hi"));
  // The failed open must leave no file behind, neither beside the directory nor in it.
  EXPECT_EQ(box.list(), (Names{"NODES", "oxvrnl.cfg"}));
  EXPECT_EQ(box.list("NODES"), Names{});
}

TEST_F(Paging, EmptyMessageSendsNothing) {
  const RunResult result = run("3\r\r");

  EXPECT_EQ(result.out, std::string(kHead) + node_entry("3") + std::string(kInstructions) +
                            message_entry("") + std::string(kNotSent));
  EXPECT_EQ(box_.list("NODES"), Names{});
}

TEST_F(Paging, EmptyMessageLeavesAnExistingPageFileUntouched) {
  box_.write_file("NODES/PAGE.003", "Older says: unread\r\n");
  // The file is dated two days back so that any rewrite shows in its time, even one that puts the
  // same bytes back or comes within the clock's resolution.
  const auto old_time = box_.mtime("NODES/PAGE.003") - std::chrono::hours(48);
  box_.set_mtime("NODES/PAGE.003", old_time);

  const RunResult result = run("3\r\r");

  EXPECT_EQ(result.out, std::string(kHead) + node_entry("3") + std::string(kInstructions) +
                            message_entry("") + std::string(kNotSent));
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.003"});
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), "Older says: unread\r\n");
  EXPECT_EQ(box_.mtime("NODES/PAGE.003"), old_time);
}

TEST_F(Paging, ExistingPageFileIsReplacedNotAppendedTo) {
  // The older text is longer than the 16 bytes of the new page, so a write over it without a cut
  // would leave a tail and fail the comparison.
  box_.write_file("NODES/PAGE.003", "Older says: a much longer page that was never read\r\n");

  const RunResult result = run("3\rHi\r");

  EXPECT_EQ(result.out, std::string(kHead) + node_entry("3") + std::string(kInstructions) +
                            message_entry("Hi") + sent_report(" 3 "));
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.003"});
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), "Sysop says: Hi\r\n");
}

TEST_F(Paging, InputEndingInsideTheMessageLineSendsNothing) {
  // Hel has no line end, so it is not a finished message: it is neither sent nor echoed, and the
  // transcript stops after the "> " prompt.
  const RunResult result = run("3\rHel");

  const auto report = split_report(result.out, "Input past end of file");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before,
            std::string(kHead) + node_entry("3") + std::string(kInstructions) + "> ");
  EXPECT_EQ(box_.list("NODES"), Names{});
}

struct ErrorPoint {
  const char* name;
  std::string_view config;  // empty: no configuration file
  std::string_view input;
  std::string_view error_text;
};

// The location of the report that ends a run, after checking the report's form.
std::string location_of(const ErrorPoint& point) {
  // Each call has its own sandbox, so two calls for one point are independent runs.
  Sandbox box;
  if (!point.config.empty()) box.write_config(point.config);
  box.make_dir("NODES");
  const RunResult result = box.run(point.input);
  EXPECT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, point.error_text);
  EXPECT_TRUE(report) << result.out;
  // A missing report gives an empty location, on which the caller's substr is still valid, and the
  // failure is already recorded above.
  return report ? report->location : "";
}

// Each request point of the dialogue has its own location, the same in every run, and all
// of them share the segment value.
TEST(ErrorReport, LocationNamesTheRequestPoint) {
  constexpr std::string_view kGood = "NODES\\\r\nSysop\r\n8\r\n";
  // Each input stops the run at a different request. Four of the six points share the text "Input
  // past end of file", so only the location tells them apart.
  const ErrorPoint points[] = {
      {"configuration open", "", "", "File not found"},
      {"second item", "NODES\\\r\n", "", "Input past end of file"},
      {"third item", "NODES\\\r\nSysop\r\n", "", "Input past end of file"},
      {"node entry", kGood, "", "Input past end of file"},
      {"message entry", kGood, "3\r", "Input past end of file"},
      {"page-file open", kGood, "2.5\rHi\r", "Bad file name"},
  };
  std::set<std::string> locations;
  std::set<std::string> segments;
  for (const ErrorPoint& point : points) {
    SCOPED_TRACE(point.name);
    const std::string first = location_of(point);
    // The second run must give the same location as the first, or it would name nothing.
    EXPECT_EQ(location_of(point), first);
    locations.insert(first);
    // The first four characters of the location are its segment.
    segments.insert(first.substr(0, 4));
  }
  // A set drops duplicates, so two points with one location would leave fewer than six entries.
  EXPECT_EQ(locations.size(), std::size(points));
  EXPECT_EQ(segments.size(), 1u);
}

// A null config stands for no file, where ErrorPoint uses an empty string for the same thing.
struct StatusCase {
  const char* name;
  const char* config;  // none: no configuration file
  bool page_directory;
  std::string_view input;
  int status;
};

// The exit status tells a script what happened: 0 a message was sent, 1
// none was by the operator's choice, and after an error report the
// report's error number.
TEST(ExitStatus, TellsACallerWhatHappened) {
  // The statuses are written out as numbers, not derived through status_told_by, so this table
  // pins them. Input that ends early and a configuration that ends early both give 62.
  const StatusCase cases[] = {
      {"a message sent", "NODES\\\r\nSysop\r\n8\r\n", true, "3\rHi\r", 0},
      {"a blank message", "NODES\\\r\nSysop\r\n8\r\n", true, "3\r\r", 1},
      {"no configuration", nullptr, true, "3\rHi\r", 53},
      {"no page directory", "NODES\\\r\nSysop\r\n8\r\n", false, "3\rHi\r", 76},
      {"input that ends before the message", "NODES\\\r\nSysop\r\n8\r\n", true, "3\r", 62},
      {"a configuration without its last item", "NODES\\\r\nSysop\r\n", true, "3\rHi\r", 62},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    if (c.config) box.write_config(c.config);
    if (c.page_directory) box.make_dir("NODES");

    const RunResult result = box.run(c.input);

    // The exit status means something only for a program that exited by itself, so that is
    // required first.
    ASSERT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.exit_status, c.status) << result.out;
  }
}

}  // namespace
}  // namespace vornel_e2e
