// The key prompt after an error: shown only when standard input and output
// are both the console, and ended only by a key typed after it appears.

#include <gtest/gtest.h>

#include <string>

#include "support/sim_program.hpp"

namespace vornel::lifetime {
namespace {

using Typing = platform::sim::SimKeyboard::Typing;

constexpr const char* kPrompt = "Hit any key to return to system";

bool screen_holds(const testing::SimProgram& sim, const std::string& text) {
  for (int row = 0; row < 25; ++row) {
    if (sim.sim.video.row_text(row) == text) return true;
  }
  return false;
}

TEST(KeyPrompt, IsShownOnlyWhenInputAndOutputAreTheConsole) {
  for (bool input_console : {true, false}) {
    for (bool output_console : {true, false}) {
      SCOPED_TRACE(std::string("input ") + (input_console ? "console" : "redirected") +
                   ", output " + (output_console ? "console" : "redirected"));
      testing::SimProgram sim;  // no configuration: error 53
      if (!input_console) sim.sim.dos.redirect_input("");
      if (!output_console) sim.sim.dos.redirect_output();
      int waits = 0;
      sim.sim.keyboard.on_read([&] {
        ++waits;
        sim.sim.keyboard.press('Q');
      });

      EXPECT_EQ(sim.run(), 53);

      const bool shown = input_console && output_console;
      EXPECT_EQ(screen_holds(sim, kPrompt), shown);
      EXPECT_EQ(sim.sim.dos.output().find(kPrompt), std::string::npos);
      EXPECT_EQ(waits, shown ? 1 : 0);
    }
  }
}

TEST(KeyPrompt, KeysTypedAheadDoNotEndItsWait) {
  testing::SimProgram sim;  // no configuration: error 53 before any key is read
  sim.sim.keyboard.set_typing(Typing::ahead);
  sim.sim.keyboard.type("xyz");
  int waits = 0;
  sim.sim.keyboard.on_read([&] {
    if (waits++ == 0) sim.sim.keyboard.press('Q');
  });

  EXPECT_EQ(sim.run(), 53);

  EXPECT_EQ(waits, 1);
  // x, y and z were discarded, and Q ended the wait, not shown.
  EXPECT_FALSE(sim.sim.keyboard.key_waiting(false));
  EXPECT_EQ(sim.sim.video.row_text(4), kPrompt);
  EXPECT_EQ(sim.sim.video.row_text(5), "");
  EXPECT_EQ(sim.sim.video.cursor().row, 5);
}

TEST(KeyPrompt, IsNotShownForAnErrorBeforeTheConsoleIsTested) {
  testing::SimProgram sim;
  sim.sim.machine.divide_fault_after_setting(platform::vector_number::critical_error);
  int waits = 0;
  sim.sim.keyboard.on_read([&] { ++waits; });

  EXPECT_EQ(sim.run(), 11);

  EXPECT_EQ(sim.sim.video.row_text(1), "Division by zero in module VRNL11   at address 0E3C:0000");
  EXPECT_FALSE(screen_holds(sim, kPrompt));
  EXPECT_EQ(waits, 0);
}

}  // namespace
}  // namespace vornel::lifetime
