// The DOS requests that a file channel makes: a read for each bufferful, and
// a write-out when the buffer is full or the channel closes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/sequential.hpp"
#include "support/paging_run.hpp"

namespace vornel::files {

using base::Ending;

namespace {

using platform::sim::DosCall;
using platform::sim::DosRequest;
using platform::sim::Fault;
using Requests = std::vector<DosRequest>;

constexpr DosRequest kOpen{DosCall::open, 0};
constexpr DosRequest kClose{DosCall::close, 0};
constexpr DosRequest kCut{DosCall::cut, 0};
constexpr DosRequest kRead{DosCall::read, kChannelBufferSize};

// Bytes without the 1Ah that ends a file's data.
std::string letters(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(ChannelRequests, AFileIsReadABufferfulAtATimeUntilARequestGetsNothing) {
  struct Case {
    std::size_t size;
    Requests requests;
  };
  const Case cases[] = {
      {0, {kOpen, kRead}},
      {511, {kOpen, kRead, kRead}},
      {512, {kOpen, kRead, kRead}},
      {513, {kOpen, kRead, kRead, kRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    testing::SimProgram sim;
    sim.file("IN.TXT", letters(c.size));
    sim.program.channels.open("IN.TXT", 1, kDefaultRecordLength, ChannelMode::input);

    ChannelReader reader(sim.program.channels, 1);
    std::string got;
    while (const auto byte = reader.next_byte()) got += static_cast<char>(*byte);
    EXPECT_EQ(got, letters(c.size));
    // Asked once more at the end of the data, and never again.
    EXPECT_FALSE(reader.next_byte().has_value());
    EXPECT_EQ(sim.sim.dos.faults().history(), c.requests);
  }
}

TEST(ChannelRequests, TheBufferIsWrittenOutWhenTheByteBeyondItArrives) {
  testing::SimProgram sim;
  sim.file("OUT.TXT", std::string(1000, 'z'));
  Channels& channels = sim.program.channels;
  const Requests& requests = sim.sim.dos.faults().history();
  channels.open("OUT.TXT", 2, kDefaultRecordLength, ChannelMode::output);
  ChannelWriter writer(channels, 2);

  writer.print(std::string(kChannelBufferSize, 'a'), Ending::none);
  EXPECT_EQ(requests, Requests{kOpen});
  writer.print("b", Ending::none);
  // The cut first: the old file ends where the channel's data begin.
  EXPECT_EQ(requests, (Requests{kOpen, kCut, {DosCall::write, 512}}));
  const int two[] = {2};
  channels.close(two);
  EXPECT_EQ(requests, (Requests{kOpen, kCut, {DosCall::write, 512}, {DosCall::write, 1}, kClose}));
  EXPECT_EQ(sim.read("OUT.TXT"), std::string(512, 'a') + "b");
}

TEST(ChannelRequests, ALongPageLineGoesOutAsABufferfulThenTheRestAtTheClose) {
  const std::string sender(600, 'S');  // a page line of 614 bytes
  testing::PagingRun paging(sender);
  std::vector<std::uint16_t> written_at;
  const auto note_request_point =
      Fault::action([&] { written_at.push_back(paging.sim.program.request.offset); });
  paging.faults().on_call(DosCall::write, 1, note_request_point);
  paging.faults().on_call(DosCall::write, 2, note_request_point);

  EXPECT_EQ(paging.run(),
            std::string(testing::kTranscriptToMessage) + std::string(testing::kSentReport));
  EXPECT_EQ(paging.page_file(), sender + " says: Hello\r\n");
  // The configuration (612 bytes) takes two reads; the missing page file is
  // created, closed and opened again.
  EXPECT_EQ(paging.faults().history(), (Requests{kOpen,
                                                 kRead,
                                                 kRead,
                                                 kOpen,
                                                 {DosCall::create, 0},
                                                 kClose,
                                                 kOpen,
                                                 kCut,
                                                 {DosCall::write, 512},
                                                 {DosCall::write, 102},
                                                 kClose,
                                                 kClose}));
  EXPECT_EQ(paging.faults().requests(DosCall::write), 2u);
  EXPECT_EQ(paging.faults().bytes_asked(DosCall::write), 614u);
  // The first while the line is written, the rest when the channels close.
  EXPECT_EQ(written_at, (std::vector<std::uint16_t>{0x01D6, 0x01F4}));
}

}  // namespace
}  // namespace vornel::files
