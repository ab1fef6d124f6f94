#include <gtest/gtest.h>

#include "support/sim_program.hpp"

namespace vornel::dialogue {
namespace {

constexpr const char* kConfig = "NODES\\\r\nThe Sysop\r\n8\r\n";

// A paging typed at the sim keyboard: the program starts with the cursor on
// row 1, so the screen shows the whole dialogue from the top.
struct Paging : ::testing::Test {
  void SetUp() override {
    sim.file("oxvrnl.cfg", kConfig);
    sim.dir.mkdir("WORK/NODES");
  }
  std::string row(int r) const { return sim.sim.video.row_text(r); }
  std::uint8_t colour(int r) const { return sim.sim.video.attribute_at(r, 0); }

  testing::SimProgram sim;
};

TEST_F(Paging, ShowsTheDialogueInItsColoursAndWritesThePage) {
  sim.sim.keyboard.type("3\rHello\r");
  EXPECT_EQ(sim.run(), 0);

  const char* const rows[] = {"",
                              "Vornel Version 1.1 by Oxbarrow",
                              "",
                              "Enter node # to page: 3",
                              "Enter your one line message up to 60 characters.",
                              "Enter a blank line to abort.",
                              "> Hello",
                              "",
                              "** MESSAGE SENT TO NODE 3 **",
                              ""};
  for (int r = 0; r < 10; ++r) EXPECT_EQ(row(r), rows[r]) << "row " << r;
  EXPECT_EQ(colour(1), 0x0B);  // light cyan banner
  EXPECT_EQ(colour(3), 0x0E);  // yellow node dialogue
  EXPECT_EQ(colour(4), 0x0C);  // light red instructions
  EXPECT_EQ(colour(6), 0x09);  // light blue prompt and message
  EXPECT_EQ(colour(8), 0x0E);  // yellow report
  EXPECT_EQ(sim.sim.video.cursor().row, 9);
  EXPECT_EQ(sim.sim.video.cursor().column, 0);
  EXPECT_EQ(sim.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
}

TEST_F(Paging, RefusesTwoFieldsWithRedoFromStart) {
  sim.sim.keyboard.type("1,2\r\"1,2\"\rHi\r");
  sim.run();
  EXPECT_EQ(row(3), "Enter node # to page: 1,2");
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), "Redo from start");
  EXPECT_EQ(row(6), "Enter node # to page: \"1,2\"");
  // The quoted entry keeps its comma, which no file name may hold.
  EXPECT_EQ(row(11), "Bad file name in module VRNL11   at address 0E3C:01B8");
  EXPECT_EQ(row(13), "Hit any key to return to system");
}

TEST_F(Paging, MissingConfigurationIsReportedAfterOneBlankLine) {
  std::filesystem::remove(sim.dir.path() / "WORK/oxvrnl.cfg");
  sim.run();
  EXPECT_EQ(row(0), "");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "File not found in module VRNL11   at address 0E3C:0044");
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "Hit any key to return to system");
}

TEST_F(Paging, BreakEndsTheEntryBehindTheTypedText) {
  sim.sim.keyboard.type("12\x03");
  EXPECT_EQ(sim.run(), 1);  // no message was sent
  EXPECT_EQ(row(3), "Enter node # to page: 12*Break*");
  EXPECT_EQ(row(4), "Hit any key to return to system");
  EXPECT_FALSE(sim.exists("NODES/PAGE.001"));
}

TEST_F(Paging, RedirectedRunIsATranscript) {
  sim.sim.dos.redirect_input("0\r3\nX\r\r");
  sim.sim.dos.redirect_output();
  sim.run();
  EXPECT_EQ(sim.sim.dos.output(),
            "\r\nVornel Version 1.1 by Oxbarrow\r\n\r\n"
            "Enter node # to page: 0\r\nNode out of range\r\n"
            "Enter node # to page: 3X\r\n"
            "Enter your one line message up to 60 characters.\r\n"
            "Enter a blank line to abort.\r\n> \r\n\r\n** NO MESSAGE SENT **\r\n");
  EXPECT_EQ(row(0), "");  // the screen was never used
}

// A node entry whose number is in range but whose text names a path never
// reaches the file it names.
TEST_F(Paging, ANodeEntryThatNamesAPathIsABadFileName) {
  const char* const entries[] = {"1\\..\\..\\victim", "1/../victim", "1:x"};
  for (const char* entry : entries) {
    testing::SimProgram run;
    run.file("oxvrnl.cfg", kConfig);
    run.dir.mkdir("WORK/NODES");
    run.dir.write("victim", "keep");
    run.sim.dos.redirect_input(std::string(entry) + "\rHi\r");
    run.sim.dos.redirect_output();
    run.run();
    EXPECT_TRUE(run.sim.dos.output().ends_with(
        "\r\nBad file name in module VRNL11   at address 0E3C:01B8\r\n"))
        << run.sim.dos.output();
    EXPECT_EQ(run.dir.read("victim"), "keep");
    EXPECT_TRUE(std::filesystem::is_empty(run.dir.path() / "WORK/NODES")) << entry;
  }
}

}  // namespace
}  // namespace vornel::dialogue
