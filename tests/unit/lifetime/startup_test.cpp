#include <gtest/gtest.h>

#include "support/sim_program.hpp"

namespace vornel::lifetime {
namespace {

TEST(Startup, ADosOlderThan2_10EndsWithItsMessageAlone) {
  testing::SimProgram sim;
  sim.sim.dos.set_version(0x0002);  // DOS 2.0: major in the low byte
  sim.sim.dos.redirect_output();
  EXPECT_EQ(sim.run(), 255);  // a start-up failure
  EXPECT_EQ(sim.sim.dos.output(), "\r\nRequires DOS 2.10 or later\r\n");
}

TEST(Startup, No87TextIsShownWithoutItsLeadingBlanks) {
  struct Case {
    const char* entry;
    const char* shown;
  };
  // Blanks alone count as no text: no line is written for them, so the output opens with the error
  // report.
  const Case cases[] = {
      {"NO87=  no coprocessor", "no coprocessor\r\n"}, {"NO87=   ", ""}, {"NO87=", ""}};
  for (const Case& c : cases) {
    testing::SimProgram sim;
    sim.sim.dos.set_environment({"PATH=C:\\", c.entry});
    sim.sim.dos.redirect_output();
    sim.run();  // no configuration: ends with error 53 after the shown text
    // The shown text brings its own line end; the two that follow belong to the report.
    EXPECT_TRUE(sim.sim.dos.output().starts_with(std::string(c.shown) + "\r\n\r\nFile not found"))
        << sim.sim.dos.output();
  }
}

}  // namespace
}  // namespace vornel::lifetime
