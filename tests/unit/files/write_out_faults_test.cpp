// A write-out of an output channel that DOS does not complete: a short write
// (the disk is full), a refusal or a critical error.

#include <gtest/gtest.h>

#include <string>

#include "files/channels.hpp"
#include "files/sequential.hpp"
#include "support/error_of.hpp"
#include "support/paging_run.hpp"

namespace vornel::files {

using base::Ending;
namespace err = base::err;

namespace {

namespace de = platform::dos_error;
using platform::sim::DosCall;
using platform::sim::Fault;

const std::string kShortSender = "The Sysop";
const std::string kLongSender(600, 'S');  // the page line overflows the buffer

TEST(WriteOutFaults, AFailedWriteOutIsReportedOnceAndNotTriedAgain) {
  struct Case {
    const char* name;
    const std::string& sender;
    Fault fault;
    const char* report;
    const char* offset;  // closing the channels, or writing the page line
  };
  const Case cases[] = {
      {"disk full at the close", kShortSender, Fault::short_write(10), "Disk full", "01F4"},
      {"disk full in the line", kLongSender, Fault::short_write(100), "Disk full", "01D6"},
      {"refused at the close", kShortSender, Fault::refusal(de::access_denied),
       "Path/File access error", "01F4"},
      {"refused in the line", kLongSender, Fault::refusal(de::access_denied, de::sharing_violation),
       "Permission denied", "01D6"},
      {"critical at the close", kShortSender,
       Fault::critical({platform::critical::write_fault, true}), "Device fault", "01F4"},
      {"critical in the line", kLongSender,
       Fault::critical({platform::critical::write_fault, true}), "Device fault", "01D6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PagingRun paging(c.sender);
    paging.faults().fail_next(DosCall::write, c.fault);

    EXPECT_EQ(paging.run(),
              std::string(testing::kTranscriptToMessage) + testing::report(c.report, c.offset));
    EXPECT_EQ(paging.faults().requests(DosCall::write), 1u);
    // The created handle's, the page file's and the configuration's.
    EXPECT_EQ(paging.faults().requests(DosCall::close), 3u);
  }
}

// The cut comes before any byte: when it fails, the old page stays whole and
// no byte follows it, not at the close and not in the ending.
TEST(WriteOutFaults, AFailedCutLeavesTheOldPageAndNothingIsWrittenAfterIt) {
  struct Case {
    const char* name;
    const std::string& sender;
    Fault fault;
    const char* report;
    const char* offset;
  };
  const Case cases[] = {
      {"refused at the close", kShortSender, Fault::refusal(de::access_denied),
       "Path/File access error", "01F4"},
      {"critical in the line", kLongSender,
       Fault::critical({platform::critical::general_failure, true}), "Device I/O error", "01D6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PagingRun paging(c.sender);
    paging.sim.file("NODES/PAGE.003", "Older says: unread\r\n");
    paging.faults().fail_next(DosCall::cut, c.fault);

    EXPECT_EQ(paging.run(),
              std::string(testing::kTranscriptToMessage) + testing::report(c.report, c.offset));
    EXPECT_EQ(paging.page_file(), "Older says: unread\r\n");
    EXPECT_EQ(paging.faults().requests(DosCall::write), 0u);
    EXPECT_EQ(paging.faults().requests(DosCall::close),
              2u);  // the page file's and the configuration's
  }
}

TEST(WriteOutFaults, AFullDiskReleasesTheChannelAtOnce) {
  // Written out at the close, and as the line overflows the buffer.
  for (const std::size_t length : {23, 600}) {
    SCOPED_TRACE(length);
    testing::SimProgram sim;
    Channels& channels = sim.program.channels;
    channels.open("OUT.TXT", 2, kDefaultRecordLength, ChannelMode::output);
    sim.sim.dos.faults().fail_next(DosCall::write, Fault::short_write(5));

    EXPECT_EQ(testing::error_of([&] {
                ChannelWriter(channels, 2).print(std::string(length, 'x'), Ending::none);
                const int two[] = {2};
                channels.close(two);
              }),
              err::disk_full);
    EXPECT_EQ(channels.find(2), nullptr);
    EXPECT_EQ(testing::error_of([&] { channels.close_all(); }), 0);
    EXPECT_EQ(sim.sim.dos.faults().requests(DosCall::write), 1u);
  }
}

}  // namespace
}  // namespace vornel::files
