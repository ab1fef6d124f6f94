// The refusals of DOS while a channel is opened, each to its numbered error:
// the open of the configuration for input, and the open of the page file for
// output with the create, reopen and close that a missing file takes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/channels.hpp"
#include "support/error_of.hpp"
#include "support/paging_run.hpp"

namespace vornel::files {
namespace {

namespace de = platform::dos_error;
using platform::sim::DosCall;
using platform::sim::DosRequest;
using platform::sim::Fault;
using testing::PagingRun;

constexpr std::uint16_t kDos3 = 0x1E03;  // 3.30
constexpr std::uint16_t kDos2 = 0x0A02;  // 2.10, which keeps no extended error

struct Refusal {
  std::uint16_t error;
  std::optional<std::uint16_t> extended;  // the error itself when none
  std::uint16_t version;
  const char* report;  // the error's text; empty when the paging goes through
};

std::string describe(const Refusal& r) {
  return "error " + std::to_string(r.error) + ", extended " +
         std::to_string(r.extended.value_or(r.error)) + ", DOS " + std::to_string(r.version & 0xFF);
}

// A paging whose n-th request of the call is refused. The page file is there
// beforehand when `page_before` is given; afterwards it is `page_after`, or
// missing.
void expect_paging(const Refusal& r, DosCall call, int n, std::optional<std::string> page_before,
                   std::optional<std::string> page_after) {
  SCOPED_TRACE(describe(r));
  PagingRun paging;
  if (page_before) paging.sim.file("NODES/PAGE.003", *page_before);
  paging.sim.sim.dos.set_version(r.version);
  paging.faults().on_call(call, n, Fault::refusal(r.error, r.extended));

  const std::string shown =
      *r.report ? testing::report(r.report, "01B8") : std::string(testing::kSentReport);
  EXPECT_EQ(paging.run(), std::string(testing::kTranscriptToMessage) + shown);
  EXPECT_EQ(paging.page_file_exists(), page_after.has_value());
  if (page_after) {
    EXPECT_EQ(paging.page_file(), *page_after);
  }
}

constexpr const char* kOldPage = "Old page\r\n";
constexpr const char* kNewPage = "The Sysop says: Hello\r\n";

TEST(ChannelRefusals, OpenForInput) {
  const Refusal cases[] = {
      {de::path_not_found, {}, kDos3, "Path not found"},
      {de::access_denied, de::sharing_violation, kDos3, "Permission denied"},
      {de::access_denied, de::lock_violation, kDos3, "Permission denied"},
      {de::access_denied, {}, kDos3, "Path/File access error"},
      {de::access_denied, de::cannot_make_entry, kDos3, "Path/File access error"},
      {de::access_denied, de::sharing_violation, kDos2, "Path/File access error"},
      {de::file_not_found, {}, kDos3, "File not found"},
      {de::too_many_open_files, {}, kDos3, "Too many files"},
      {de::invalid_handle, {}, kDos3, "File not found"},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(describe(r));
    PagingRun paging;
    paging.sim.sim.dos.set_version(r.version);
    paging.faults().fail_next(DosCall::open, r.error, r.extended);

    EXPECT_EQ(paging.run(), "\r\n" + testing::report(r.report, "0044"));
    // No channel was entered: the ending has nothing to close.
    EXPECT_EQ(paging.faults().history(), (std::vector<DosRequest>{{DosCall::open, 0}}));
  }
}

TEST(ChannelRefusals, OpenForOutput) {
  const Refusal cases[] = {
      {de::path_not_found, {}, kDos3, "Path not found"},
      {de::access_denied, de::sharing_violation, kDos3, "Permission denied"},
      {de::access_denied, de::lock_violation, kDos3, "Permission denied"},
      {de::access_denied, {}, kDos3, "Path/File access error"},
      {de::access_denied, de::sharing_violation, kDos2, "Path/File access error"},
      {de::too_many_open_files, {}, kDos3, "Too many files"},
      {de::invalid_handle, {}, kDos3, "Too many files"},
  };
  // The second open of the run; the first is the configuration's.
  for (const Refusal& r : cases) expect_paging(r, DosCall::open, 2, kOldPage, kOldPage);
}

TEST(ChannelRefusals, OpenForOutputOfAMissingFileGoesOnToCreateIt) {
  expect_paging({de::file_not_found, {}, kDos3, ""}, DosCall::open, 2, kOldPage, kNewPage);
}

TEST(ChannelRefusals, CreateOfAMissingFile) {
  const Refusal cases[] = {
      {de::access_denied, de::cannot_make_entry, kDos3, "Too many files"},
      {de::access_denied, de::cannot_make_entry, kDos2, "Too many files"},
      {de::access_denied, {}, kDos2, "Too many files"},
      {de::access_denied, {}, kDos3, "Path/File access error"},
      {de::access_denied, de::sharing_violation, kDos3, "Path/File access error"},
      {de::file_not_found, {}, kDos3, "File not found"},
      {de::path_not_found, {}, kDos3, "Too many files"},
      {de::too_many_open_files, {}, kDos3, "Too many files"},
  };
  for (const Refusal& r : cases) expect_paging(r, DosCall::create, 1, {}, {});
}

TEST(ChannelRefusals, ReopenOfTheCreatedFile) {
  const Refusal cases[] = {
      {de::file_not_found, {}, kDos3, "File not found"},
      {de::access_denied, de::sharing_violation, kDos3, "Permission denied"},
      {de::access_denied, de::lock_violation, kDos3, "Permission denied"},
      {de::access_denied, {}, kDos3, "Path/File access error"},
      {de::access_denied, de::lock_violation, kDos2, "Path/File access error"},
      {de::path_not_found, {}, kDos3, "Too many files"},
      {de::too_many_open_files, {}, kDos3, "Too many files"},
  };
  // The third open: the configuration's, the page file's that finds it
  // missing, and the reopen after the create.
  for (const Refusal& r : cases) expect_paging(r, DosCall::open, 3, {}, "");
}

TEST(ChannelRefusals, CloseOfTheCreatedHandle) {
  const Refusal cases[] = {
      {de::access_denied, de::sharing_violation, kDos3, "Permission denied"},
      {de::access_denied, de::lock_violation, kDos3, "Permission denied"},
      {de::access_denied, {}, kDos3, "Path/File access error"},
      {de::invalid_handle, {}, kDos3, "Path/File access error"},
      {de::access_denied, de::sharing_violation, kDos2, "Path/File access error"},
  };
  // The configuration stays open until the end: the first close is this one.
  // The file it made is never published.
  for (const Refusal& r : cases) expect_paging(r, DosCall::close, 1, {}, std::nullopt);
}

TEST(ChannelRefusals, ARefusedOpenEntersNoChannelAndLeavesTheOthers) {
  struct Step {
    const char* name;
    DosCall call;
    int n;
  };
  const Step steps[] = {{"open", DosCall::open, 1},
                        {"create", DosCall::create, 1},
                        {"reopen", DosCall::open, 2},
                        {"close of the created handle", DosCall::close, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    testing::SimProgram sim;
    sim.file("IN.TXT", "in\r\n");
    Channels& channels = sim.program.channels;
    const auto open_output = [&] {
      channels.open("OUT.TXT", 2, kDefaultRecordLength, ChannelMode::output);
    };
    channels.open("IN.TXT", 1, kDefaultRecordLength, ChannelMode::input);
    sim.sim.dos.faults().on_call(step.call, step.n, Fault::refusal(de::access_denied));

    EXPECT_NE(testing::error_of(open_output), 0);
    EXPECT_EQ(channels.find(2), nullptr);
    ASSERT_NE(channels.find(1), nullptr);
    EXPECT_EQ(channels.find(1)->path, "C:\\WORK\\IN.TXT");
    // The number is free for the next open.
    EXPECT_EQ(testing::error_of(open_output), 0);
    EXPECT_NE(channels.find(2), nullptr);
  }
}

}  // namespace
}  // namespace vornel::files
