// Selecting a channel for a read or a print: the number must be one of an
// open channel of the right mode, and a refused selection reaches no file.

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "files/channels.hpp"
#include "files/sequential.hpp"
#include "support/error_of.hpp"
#include "support/sim_program.hpp"

namespace vornel::files {

using base::Ending;
namespace err = base::err;

namespace {

using platform::sim::DosCall;

// Channel 1 reads IN.TXT, channel 2 writes OUT.TXT.
struct TwoChannels {
  TwoChannels() {
    sim.file("IN.TXT", "in\r\n");
    sim.file("OUT.TXT", "old\r\n");
    channels.open("IN.TXT", 1, kDefaultRecordLength, ChannelMode::input);
    channels.open("OUT.TXT", 2, kDefaultRecordLength, ChannelMode::output);
  }

  testing::SimProgram sim;
  Channels& channels = sim.program.channels;
};

struct Selection {
  int number;
  int error;  // 0: selected
};

// Tries the operation on each number. A refused one leaves both files as
// they were and makes no request, not even when the channels close.
void expect_selections(std::span<const Selection> cases,
                       const std::function<void(Channels&, int)>& operation) {
  for (const Selection& s : cases) {
    SCOPED_TRACE(s.number);
    TwoChannels two;
    const auto requests = two.sim.sim.dos.faults().history();
    EXPECT_EQ(testing::error_of([&] { operation(two.channels, s.number); }), s.error);
    if (s.error == 0) continue;
    EXPECT_EQ(two.sim.sim.dos.faults().history(), requests);
    two.channels.close_all();
    EXPECT_EQ(two.sim.sim.dos.faults().requests(DosCall::read), 0u);
    EXPECT_EQ(two.sim.sim.dos.faults().requests(DosCall::write), 0u);
    EXPECT_EQ(two.sim.sim.dos.faults().requests(DosCall::cut), 1u);  // the close of channel 2
    EXPECT_EQ(two.sim.read("IN.TXT"), "in\r\n");
  }
}

TEST(ChannelSelection, ForReading) {
  const Selection cases[] = {
      {1, 0},
      {0, err::bad_file_name_or_number},
      {-1, err::bad_file_name_or_number},
      {3, err::bad_file_name_or_number},
      // Past 255, not a number of the table taken modulo 256.
      {257, err::bad_file_name_or_number},
      {256, err::bad_file_name_or_number},
      {2, err::input_past_end},
  };
  expect_selections(cases, [](Channels& channels, int number) {
    ChannelReader reader(channels, number);
    EXPECT_EQ(reader.next_byte(), 'i');
  });
}

TEST(ChannelSelection, ForWriting) {
  const Selection cases[] = {
      {2, 0},
      {0, err::bad_file_name_or_number},
      {-2, err::bad_file_name_or_number},
      {3, err::bad_file_name_or_number},
      {258, err::bad_file_name_or_number},
      {256, err::bad_file_name_or_number},
      {1, err::bad_file_mode},
  };
  expect_selections(cases, [](Channels& channels, int number) {
    ChannelWriter(channels, number).print("new", Ending::line_end);
  });
}

}  // namespace
}  // namespace vornel::files
