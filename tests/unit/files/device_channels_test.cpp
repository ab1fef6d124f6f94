// Names that DOS resolves to a character device, in any directory: NUL and
// CON open as device channels, the ports of this machine are not ready.
// In the byte strings, \032 is 1Ah.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/critical_errors.hpp"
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

// The open tests run over both modes because opening for output may create a file, which must not
// happen for a device name.
constexpr ChannelMode kModes[] = {ChannelMode::input, ChannelMode::output};

const char* mode_name(ChannelMode mode) {
  return mode == ChannelMode::input ? "input" : "output";
}

// The current directory C:\WORK with an empty subdirectory NODES, and the
// critical-error handler of the program installed.
struct DeviceRun {
  // NODES has to exist before the opens, since a device name in a missing directory is refused
  // with path_not_found. Without the handler, the ports' critical errors would not become numbered
  // errors.
  DeviceRun() {
    sim.dir.mkdir("WORK/NODES");
    sim.take_over_critical_errors();
  }

  // The entries of the current directory and of NODES.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const char* dir : {"WORK", "WORK/NODES"}) {
      for (const auto& entry : std::filesystem::directory_iterator(sim.dir.path() / dir)) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }
  void open(const char* name, ChannelMode mode) {
    channels.open(name, 1, kDefaultRecordLength, mode);
  }
  const Requests& requests() { return sim.sim.dos.faults().history(); }

  testing::SimProgram sim;
  // Bound to a member of sim, so sim must stay declared before it: members are initialised in the
  // order of their declaration.
  Channels& channels = sim.program.channels;
};

TEST(DeviceChannels, NulAndConOpenAsDevicesAndCreateNothing) {
  for (const char* name : {"NUL", "NUL.TXT", "nul.txt", "CON", "con.dat", "NODES\\NUL",
                           "nodes\\nul.txt", "NODES\\CON", "C:\\NUL", "..\\WORK\\NODES\\CON"}) {
    for (const ChannelMode mode : kModes) {
      SCOPED_TRACE(std::string(name) + " for " + mode_name(mode));
      DeviceRun run;
      run.open(name, mode);

      const Channel* channel = run.channels.find(1);
      ASSERT_NE(channel, nullptr);
      EXPECT_TRUE(channel->device);
      // With room for one byte, a device's data cannot wait in the buffer as a file's does. The
      // read and write counts of the tests below follow from this.
      EXPECT_EQ(channel->buffer.size(), 1u);
      // A file opened for output keeps its cut pending until its first write-out or its close; a
      // device has no old contents to cut.
      EXPECT_FALSE(channel->cut_pending);
      run.channels.close_all();
      // Neither created nor cut: the one open, the device setting, the close.
      EXPECT_EQ(run.requests(), (Requests{{DosCall::open, 0},
                                          {DosCall::set_device_information, 0},
                                          {DosCall::close, 0}}));
      EXPECT_EQ(run.entries(), std::vector<std::string>{"NODES"});
    }
  }
}

TEST(DeviceChannels, NulGivesTheEndOfDataAtOnce) {
  DeviceRun run;
  run.open("NODES\\NUL", ChannelMode::input);
  ChannelReader reader(run.channels, 1);
  EXPECT_FALSE(reader.next_byte().has_value());
  // The second call must be answered from the remembered end of data. The history still ends with
  // one read of one byte, so DOS was not asked again.
  EXPECT_FALSE(reader.next_byte().has_value());
  EXPECT_EQ(run.requests().back(), (DosRequest{DosCall::read, 1}));
  EXPECT_EQ(run.sim.sim.dos.faults().requests(DosCall::read), 1u);
}

TEST(DeviceChannels, A1AhReadFromADeviceIsAByteOfTheData) {
  DeviceRun run;
  run.sim.sim.keyboard.type("a\032b\r");
  run.open("CON", ChannelMode::input);
  ChannelReader reader(run.channels, 1);
  std::string got;
  for (int i = 0; i < 4; ++i) got += static_cast<char>(reader.next_byte().value_or('?'));
  EXPECT_EQ(got, "a\032b\r");
  // A byte at a time.
  EXPECT_EQ(run.sim.sim.dos.faults().bytes_asked(DosCall::read), 4u);
}

TEST(DeviceChannels, A1AhPrintedToADeviceIsDroppedAndEachPrintGoesOutAtOnce) {
  DeviceRun run;
  run.open("NUL", ChannelMode::output);
  ChannelWriter writer(run.channels, 1);
  writer.print("A\032B", Ending::none);
  // Three characters less the 1Ah leave A and B, two bytes already written while the channel is
  // still open.
  EXPECT_EQ(run.sim.sim.dos.faults().bytes_asked(DosCall::write), 2u);
  writer.print("\032", Ending::line_end);
  // The 1Ah is dropped again and the line end adds CR and LF: 2 + 2 = 4 bytes. As many requests as
  // bytes means that each byte went out in a request of its own.
  EXPECT_EQ(run.sim.sim.dos.faults().bytes_asked(DosCall::write), 4u);
  EXPECT_EQ(run.sim.sim.dos.faults().requests(DosCall::write), 4u);
  EXPECT_EQ(run.sim.sim.dos.faults().requests(DosCall::cut), 0u);
}

TEST(DeviceChannels, ThePrintToConIsOnTheScreenWithout1Ah) {
  DeviceRun run;
  run.open("CON", ChannelMode::output);
  ChannelWriter writer(run.channels, 1);
  writer.print("Sysop says: ", Ending::none);
  writer.print("Hel\032lo", Ending::line_end);
  writer.print("next", Ending::none);
  // The screen is read without closing the channel, because a print to a device leaves nothing in
  // the buffer. Ending::none lets the second print continue the row, and its line end moves "next"
  // to row 1.
  EXPECT_EQ(run.sim.sim.video.row_text(0), "Sysop says: Hello");
  EXPECT_EQ(run.sim.sim.video.row_text(1), "next");
}

TEST(DeviceChannels, ANameThatOnlyBeginsWithADeviceNameIsAFileAndKeeps1Ah) {
  DeviceRun run;
  run.open("NULL.TXT", ChannelMode::output);
  ChannelWriter(run.channels, 1).print("A\032B", Ending::line_end);
  // Unlike a device, a file holds a short print in its buffer, so the close is needed before the
  // contents can be compared.
  run.channels.close_all();
  EXPECT_EQ(run.sim.read("NULL.TXT"), "A\032B\r\n");
}

TEST(DeviceChannels, APortIsNotReadyAndADeviceInAMissingDirectoryIsNoPath) {
  struct Case {
    const char* name;
    int error;
  };
  // The directory is looked at before the device: PRN in the existing NODES still comes to the
  // port's timeout, while even NUL and CON, which open elsewhere, fail in NOSUCH.
  const Case cases[] = {
      {"AUX", err::device_timeout},         {"PRN", err::device_timeout},
      {"COM1", err::device_timeout},        {"LPT1", err::device_timeout},
      {"lpt1.txt", err::device_timeout},    {"NODES\\PRN", err::device_timeout},
      {"NOSUCH\\NUL", err::path_not_found}, {"NOSUCH\\CON", err::path_not_found},
  };
  for (const Case& c : cases) {
    for (const ChannelMode mode : kModes) {
      SCOPED_TRACE(std::string(c.name) + " for " + mode_name(mode));
      DeviceRun run;
      EXPECT_EQ(testing::error_of([&] { run.open(c.name, mode); }), c.error);
      EXPECT_EQ(run.channels.find(1), nullptr);
      // Refused at the open itself: no handle to close, nothing created.
      EXPECT_EQ(run.requests(), (Requests{{DosCall::open, 0}}));
      EXPECT_EQ(run.entries(), std::vector<std::string>{"NODES"});
    }
  }
}

}  // namespace
}  // namespace vornel::files
