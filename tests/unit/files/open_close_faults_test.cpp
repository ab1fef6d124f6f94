// Failures after DOS has given a channel its handle, and failures of the
// close itself: no handle stays open and no channel is closed twice.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/critical_errors.hpp"
#include "files/sequential.hpp"
#include "support/dos_request_print.hpp"
#include "support/error_of.hpp"
#include "support/paging_run.hpp"

namespace vornel::files {

using base::Ending;
namespace err = base::err;

namespace {

namespace c = platform::critical;
namespace de = platform::dos_error;
using platform::sim::DosCall;
using platform::sim::DosRequest;
using platform::sim::Fault;
using Requests = std::vector<DosRequest>;

constexpr DosRequest kOpen{DosCall::open, 0};
constexpr DosRequest kCreate{DosCall::create, 0};
constexpr DosRequest kClose{DosCall::close, 0};
constexpr DosRequest kSetDevice{DosCall::set_device_information, 0};

// A sim program with the program's critical-error handler.
struct FaultRun {
  FaultRun() { sim.take_over_critical_errors(); }
  platform::sim::DosFaults& faults() { return sim.sim.dos.faults(); }

  testing::SimProgram sim;
  Channels& channels = sim.program.channels;
};

// A step of an open that comes after DOS has given a handle: the n-th request
// of the call while the file is opened, and all the requests of the open
// that fails there.
struct Step {
  const char* file;
  ChannelMode mode;
  DosCall call;
  int n;
  Requests requests;  // every handle given is closed
};

TEST(OpenCloseFaults, AFailureAfterTheHandleWasGivenClosesIt) {
  const Step input_device_check{
      "NUL", ChannelMode::input, DosCall::set_device_information, 1, {kOpen, kSetDevice, kClose}};
  const Step output_device_check{
      "CON", ChannelMode::output, DosCall::set_device_information, 1, {kOpen, kSetDevice, kClose}};
  const Step created_close{
      "NEW.TXT", ChannelMode::output, DosCall::close, 1, {kOpen, kCreate, kClose}};
  const Step reopen{
      "NEW.TXT", ChannelMode::output, DosCall::open, 2, {kOpen, kCreate, kClose, kOpen}};
  struct Case {
    const char* name;
    const Step& step;
    Fault fault;
    int error;
  };
  const Fault not_ready = Fault::critical({c::not_ready, false});
  const Fault write_fault = Fault::critical({c::write_fault, true});
  const Fault refusal = Fault::refusal(de::invalid_handle);
  const Case cases[] = {
      {"critical at the device check for input", input_device_check, not_ready,
       err::device_timeout},
      {"critical at the device check for output", output_device_check, not_ready,
       err::device_timeout},
      {"refused at the device check", output_device_check, refusal, err::device_io_error},
      {"critical at the close of the created file", created_close, write_fault, err::device_fault},
      {"refused at the close of the created file", created_close, refusal,
       err::path_file_access_error},
      {"critical at the reopen", reopen, write_fault, err::device_fault},
      {"refused at the reopen", reopen, Fault::refusal(de::access_denied, de::sharing_violation),
       err::permission_denied},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FaultRun run;
    run.faults().on_call(k.step.call, k.step.n, k.fault);
    const auto open = [&] { run.channels.open(k.step.file, 3, kDefaultRecordLength, k.step.mode); };

    EXPECT_EQ(testing::error_of(open), k.error);
    EXPECT_EQ(run.channels.find(3), nullptr);
    EXPECT_EQ(run.faults().history(), k.step.requests);
    // The ending finds nothing to close, and the number is free.
    run.channels.close_all();
    EXPECT_EQ(run.faults().history(), k.step.requests);
    EXPECT_EQ(testing::error_of(open), 0);
    EXPECT_NE(run.channels.find(3), nullptr);
  }
}

TEST(OpenCloseFaults, OutOfMemoryAfterTheHandleWasGivenClosesIt) {
  // The record is made right after DOS gives the handle, with no request in
  // between; the device check that completes it is the first request after.
  FaultRun run;
  run.faults().fail_next(DosCall::set_device_information,
                         Fault::action([] { throw std::bad_alloc(); }));
  const auto open = [&] { run.channels.open("NUL", 1, kDefaultRecordLength, ChannelMode::output); };
  EXPECT_EQ(testing::error_of(open), err::out_of_memory);
  EXPECT_EQ(run.channels.find(1), nullptr);
  EXPECT_EQ(run.faults().history(), (Requests{kOpen, kSetDevice, kClose}));
}

TEST(OpenCloseFaults, AFailedCloseReleasesTheChannelAndIsNotMadeAgain) {
  struct Case {
    const char* name;
    const char* file;
    ChannelMode mode;
    Fault fault;
    int error;
  };
  const Case cases[] = {
      {"critical, output file", "OUT.TXT", ChannelMode::output,
       Fault::critical({c::write_fault, true}), err::device_fault},
      {"critical, input file", "IN.TXT", ChannelMode::input, Fault::critical({c::not_ready, true}),
       err::disk_not_ready},
      {"critical, device", "CON", ChannelMode::output, Fault::critical({c::not_ready, false}),
       err::device_timeout},
      {"refused, output file", "OUT.TXT", ChannelMode::output, Fault::refusal(de::invalid_handle),
       err::path_file_access_error},
      {"refused, device", "NUL", ChannelMode::input, Fault::refusal(de::invalid_handle),
       err::device_io_error},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FaultRun run;
    run.sim.file("IN.TXT", "in\r\n");
    run.sim.file("OUT.TXT", "");
    run.channels.open(k.file, 1, kDefaultRecordLength, k.mode);
    run.channels.open("IN.TXT", 2, kDefaultRecordLength, ChannelMode::input);
    if (k.mode == ChannelMode::output) ChannelWriter(run.channels, 1).print("x", Ending::none);
    run.faults().fail_next(DosCall::close, k.fault);

    const int one[] = {1};
    EXPECT_EQ(testing::error_of([&] { run.channels.close(one); }), k.error);
    EXPECT_EQ(run.channels.find(1), nullptr);
    EXPECT_NE(run.channels.find(2), nullptr);
    EXPECT_EQ(testing::error_of([&] { run.channels.close_all(); }), 0);
    // Channel 1's close and channel 2's.
    EXPECT_EQ(run.faults().requests(DosCall::close), 2u);
  }
}

TEST(OpenCloseFaults, ACloseFailingAtTheEndOfAPagingIsReportedOnce) {
  testing::PagingRun paging;
  // The first close is the created page file's; the second, the page
  // channel's as the dialogue closes both.
  paging.faults().on_call(DosCall::close, 2, Fault::critical({c::write_fault, true}));

  EXPECT_EQ(paging.run(),
            std::string(testing::kTranscriptToMessage) + testing::report("Device fault", "01F4"));
  // The configuration's channel is closed by the ending; the page channel is
  // not closed again, and a page whose close failed is never published.
  EXPECT_EQ(paging.faults().requests(DosCall::close), 3u);
  EXPECT_FALSE(paging.page_file_exists());
}

// Every close failing, the page channel's as the dialogue closes both and
// the configuration's as the ending closes what is left: one report, the
// first, and every channel closed all the same.
TEST(OpenCloseFaults, ClosesThatAllFailAreReportedOnce) {
  testing::PagingRun paging;
  for (int n = 2; n <= 4; ++n) {
    paging.faults().on_call(DosCall::close, n, Fault::critical({c::general_failure, true}));
  }

  EXPECT_EQ(paging.run(), std::string(testing::kTranscriptToMessage) +
                              testing::report("Device I/O error", "01F4"));
  EXPECT_EQ(paging.faults().requests(DosCall::close), 3u);
}

}  // namespace
}  // namespace vornel::files
