// The bytes that pass through a file channel: where the data of a file read
// end, a byte put back, and the bytes that print items write.
// In the byte strings, \032 is 1Ah.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/sequential.hpp"
#include "support/dos_request_print.hpp"
#include "support/error_of.hpp"
#include "support/sim_program.hpp"

namespace vornel::files {

using base::Ending;
namespace err = base::err;

namespace {

using platform::sim::DosCall;
using platform::sim::DosRequest;
using Requests = std::vector<DosRequest>;

// The second field is the number of bytes asked for, and requests that move no data have 0. The
// tests compare whole histories, so the order and size of the requests count as well as their
// kind.
constexpr DosRequest kOpen{DosCall::open, 0};
// A read asks for a whole buffer even when fewer bytes are left in the file.
constexpr DosRequest kRead{DosCall::read, kChannelBufferSize};
constexpr DosRequest kCut{DosCall::cut, 0};
constexpr DosRequest kClose{DosCall::close, 0};

// Bytes without the 1Ah that ends a file's data.
std::string letters(std::size_t n) {
  std::string bytes;
  // 512 isn't a multiple of 26, so a bufferful that is lost or repeated shifts the letters after
  // it and shows in a comparison.
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

// What an output file held before: longer than anything written to it.
const std::string kOldFile(2000, 'z');

// The loop ends on an empty optional, not on a byte value, so a 00h byte would be collected like
// any other.
std::string read_to_end(ChannelReader& reader) {
  std::string got;
  while (const auto byte = reader.next_byte()) got += static_cast<char>(*byte);
  return got;
}

TEST(ChannelData, The1AhByteEndsTheDataOfAFile) {
  struct Case {
    const char* name;
    std::string file;
    std::string data;
    Requests requests;
  };
  // The octal escape ends after three digits, so the letters after it stay separate; a hexadecimal
  // one would swallow a following a to f. In the third case the 1Ah is byte 512, already in the
  // buffer, so no second read follows.
  const Case cases[] = {
      {"in the middle", "abc\032def\r\n", "abc", {kOpen, kRead}},
      {"first", "\032abc", "", {kOpen, kRead}},
      {"last of a full buffer", letters(511) + "\032", letters(511), {kOpen, kRead}},
      {"first of the second buffer",
       letters(512) + "\032more",
       letters(512),
       {kOpen, kRead, kRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new program for each case starts with an empty request history.
    testing::SimProgram sim;
    sim.file("IN.TXT", c.file);
    Channels& channels = sim.program.channels;
    channels.open("IN.TXT", 1, kDefaultRecordLength, ChannelMode::input);

    ChannelReader reader(channels, 1);
    EXPECT_EQ(read_to_end(reader), c.data);
    // Read on, through this selection and a new one: the end again, and the
    // file is not asked for more.
    EXPECT_FALSE(reader.next_byte().has_value());
    // The end is remembered by the channel, not by the reader, so a new reader finds it too.
    EXPECT_FALSE(ChannelReader(channels, 1).next_byte().has_value());
    EXPECT_EQ(sim.sim.dos.faults().history(), c.requests);
  }
}

TEST(ChannelData, ABytePutBackAfterAFullBufferComesAgainBeforeTheRefill) {
  testing::SimProgram sim;
  const std::string file = letters(700);
  sim.file("IN.TXT", file);
  sim.program.channels.open("IN.TXT", 1, kDefaultRecordLength, ChannelMode::input);
  // A reference to the live history: the later comparisons see the requests made in between.
  const Requests& requests = sim.sim.dos.faults().history();
  ChannelReader reader(sim.program.channels, 1);

  std::string got;
  for (std::size_t i = 0; i < kChannelBufferSize; ++i)
    got += static_cast<char>(*reader.next_byte());
  // The buffer is used up here but not yet refilled, so byte 511 can still be given again without
  // a second read.
  reader.put_back();
  EXPECT_EQ(reader.next_byte(), static_cast<unsigned char>(file[511]));
  EXPECT_EQ(requests, (Requests{kOpen, kRead}));
  // The byte put back was taken again above, so the rest starts at byte 512 and nothing is
  // doubled.
  EXPECT_EQ(got + read_to_end(reader), file);
  // 700 bytes take a read that gets 512, one that gets 188 and one that gets nothing.
  EXPECT_EQ(requests, (Requests{kOpen, kRead, kRead, kRead}));
}

TEST(ChannelData, PrintItemsFollowOneAnotherAndTheLineEndIsCrLf) {
  testing::SimProgram sim;
  sim.file("OUT.TXT", kOldFile);
  Channels& channels = sim.program.channels;
  const Requests& requests = sim.sim.dos.faults().history();
  channels.open("OUT.TXT", 2, kDefaultRecordLength, ChannelMode::output);
  ChannelWriter writer(channels, 2);

  writer.print("Sysop", Ending::none);
  writer.print(" says: ", Ending::none);
  writer.print("Hello", Ending::line_end);
  EXPECT_EQ(requests, (Requests{kOpen}));
  channels.close_all();
  // 5 + 7 + 5 bytes and the CR LF make 19, held in the buffer until the close. The cut comes
  // before the write; without it the rest of the longer old file would follow the new line.
  EXPECT_EQ(requests, (Requests{kOpen, kCut, {DosCall::write, 19}, kClose}));
  EXPECT_EQ(sim.read("OUT.TXT"), "Sysop says: Hello\r\n");
}

TEST(ChannelData, ALineOfAFileIsNeverBroken) {
  testing::SimProgram sim;
  sim.file("OUT.TXT", kOldFile);
  Channels& channels = sim.program.channels;
  const Requests& requests = sim.sim.dos.faults().history();
  channels.open("OUT.TXT", 2, kDefaultRecordLength, ChannelMode::output);
  ChannelWriter writer(channels, 2);

  // Six items of 100 bytes with the line end, the last on the 513th byte.
  std::string line;
  for (char c = 'a'; c < 'f'; ++c) {
    writer.print(std::string(100, c), Ending::none);
    line += std::string(100, c);
  }
  EXPECT_EQ(requests, (Requests{kOpen}));
  writer.print(std::string(98, 'f'), Ending::line_end);
  line += std::string(98, 'f') + "\r\n";
  // The first five items fill 500 bytes and the sixth adds 12 more; its 13th byte finds the buffer
  // full and sends the 512 out, in the middle of the item.
  EXPECT_EQ(requests, (Requests{kOpen, kCut, {DosCall::write, 512}}));
  channels.close_all();
  // 600 - 512 = 88 bytes are left for the close.
  EXPECT_EQ(requests, (Requests{kOpen, kCut, {DosCall::write, 512}, {DosCall::write, 88}, kClose}));
  EXPECT_EQ(sim.read("OUT.TXT"), line);
}

TEST(ChannelData, ARecordLengthIsTheBufferUpToWhatOneRequestMoves) {
  for (const int length : {0, -2, kMaxRecordLength + 1, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(length);
    testing::SimProgram sim;
    sim.file("IN.TXT", "in");
    for (const ChannelMode mode : {ChannelMode::input, ChannelMode::output}) {
      EXPECT_EQ(testing::error_of([&] { sim.program.channels.open("IN.TXT", 1, length, mode); }),
                err::illegal_function_call);
    }
    // The length is refused before DOS is asked for anything, in both modes.
    EXPECT_TRUE(sim.sim.dos.faults().history().empty());
  }

  // The longest: a bufferful at a time, every byte kept.
  testing::SimProgram sim;
  Channels& channels = sim.program.channels;
  // Two bytes more than the buffer holds: one write when it overflows and a second, of 2 bytes, at
  // the close.
  const std::string data = letters(kMaxRecordLength + 2);
  channels.open("BIG.DAT", 1, kMaxRecordLength, ChannelMode::output);
  // The writer is gone after this line, yet close_all() still writes the rest, because the
  // buffered bytes belong to the channel.
  ChannelWriter(channels, 1).print(data, Ending::none);
  channels.close_all();
  EXPECT_EQ(sim.read("BIG.DAT"), data);
  EXPECT_EQ(sim.sim.dos.faults().requests(DosCall::write), 2u);

  channels.open("BIG.DAT", 1, kMaxRecordLength, ChannelMode::input);
  ChannelReader reader(channels, 1);
  EXPECT_EQ(read_to_end(reader), data);
  // This counts bytes asked for, not received: a full read, one that gets 2 bytes and one that
  // gets none, each for the whole record length.
  EXPECT_EQ(sim.sim.dos.faults().bytes_asked(DosCall::read), 3u * kMaxRecordLength);
}

}  // namespace
}  // namespace vornel::files
