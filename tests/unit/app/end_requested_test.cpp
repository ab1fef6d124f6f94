// An end asked from outside (a signal, the terminal hung up), as the
// platform tells it at a wait for a key: no failure of the program, so
// nothing is reported.

#include <gtest/gtest.h>

#include <string_view>

#include "app/program.hpp"
#include "dialogue/config_file.hpp"
#include "platform/end_requested.hpp"
#include "support/paging_run.hpp"

namespace vornel::app {

using dialogue::kConfigurationChannel;

namespace {

// The wait after `keys` is where the end is asked.
void end_after(testing::SimProgram& sim, std::string_view keys) {
  sim.sim.keyboard.type(keys);
  sim.sim.keyboard.on_read([&sim, reads = std::size_t{0}, keys]() mutable {
    if (++reads > keys.size()) throw platform::EndRequested{};
  });
}

TEST(EndRequested, AtTheMessagePromptEndsTheRunInOrderWithNothingReported) {
  testing::SimProgram sim;
  sim.file("oxvrnl.cfg", testing::configuration());
  sim.dir.mkdir("WORK/NODES");
  sim.sim.video.set_cursor_shape({1, 5});
  sim.sim.dos.set_break_checking(true);
  end_after(sim, "3\rHel");

  EXPECT_EQ(sim.run(), 1);  // no message was sent

  // The message row as typed so far, and nothing below it: no report, no
  // key prompt.
  EXPECT_EQ(sim.sim.video.row_text(6), "> Hel");
  for (int r = 7; r < 25; ++r) EXPECT_EQ(sim.sim.video.row_text(r), "") << "row " << r;
  EXPECT_EQ(sim.program.channels.find(kConfigurationChannel), nullptr);
  EXPECT_FALSE(sim.exists("NODES/PAGE.003"));
  EXPECT_EQ(sim.sim.video.cursor_shape().start, 1);
  EXPECT_EQ(sim.sim.video.cursor_shape().end, 5);
  EXPECT_TRUE(sim.sim.dos.break_checking());
}

// At the key prompt the channels are closed already; the end leaves the run
// there, for the caller to end the process.
TEST(EndRequested, AtTheKeyPromptLeavesTheRun) {
  testing::SimProgram sim;
  end_after(sim, "");

  EXPECT_THROW(sim.run(), platform::EndRequested);
  bool prompted = false;
  for (int r = 0; r < 25; ++r) {
    prompted = prompted || sim.sim.video.row_text(r) == "Hit any key to return to system";
  }
  EXPECT_TRUE(prompted);
}

}  // namespace
}  // namespace vornel::app
