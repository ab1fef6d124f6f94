// A failure that is no numbered error of the system, raised in the middle of
// the dialogue: it is reported, and the ending runs as after any error.

#include "app/program.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "support/paging_run.hpp"

namespace vornel::app {
namespace {

using platform::sim::DosCall;
using platform::sim::Fault;

TEST(UnexpectedFailure, IsReportedAndTheEndingRuns) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* report;
    int status;  // the report's error number
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory", 7},
      {"another exception", [] { throw std::runtime_error("unexpected"); }, "Internal error", 51},
      {"not an exception class", [] { throw 42; }, "Internal error", 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SimProgram sim;
    const std::string sender(600, 'S');  // the page line overflows the buffer
    sim.file("oxvrnl.cfg", testing::configuration(sender));
    sim.dir.mkdir("WORK/NODES");
    sim.file("NODES/PAGE.003", "Older says: unread\r\n");
    sim.sim.keyboard.type("3\rHello\r");
    sim.sim.video.set_cursor_shape({1, 5});
    sim.sim.dos.set_break_checking(true);
    // The first write-out of the page file begins with the cut: the failure
    // comes there, with a full buffer waiting.
    sim.sim.dos.faults().fail_next(DosCall::cut, Fault::action(c.raise));

    EXPECT_EQ(sim.run(), c.status);

    // Below the message: the report, then the key prompt.
    const std::string rows[] = {"",
                                std::string(c.report) + " in module VRNL11   at address 0E3C:01D6",
                                "", "Hit any key to return to system", ""};
    for (int r = 0; r < 5; ++r)
      EXPECT_EQ(sim.sim.video.row_text(7 + r), rows[r]) << "row " << 7 + r;
    // The ending wrote nothing after the cut that was not made, and gave
    // back the cursor shape and break checking.
    EXPECT_EQ(sim.read("NODES/PAGE.003"), "Older says: unread\r\n");
    EXPECT_EQ(sim.sim.video.cursor_shape().start, 1);
    EXPECT_EQ(sim.sim.video.cursor_shape().end, 5);
    EXPECT_TRUE(sim.sim.dos.break_checking());
  }
}

}  // namespace
}  // namespace vornel::app
