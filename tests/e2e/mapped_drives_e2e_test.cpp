// Drives mapped to host directories by the environment, end to end: a configuration kept
// from a DOS machine pages into the directory its drive is mapped to; drives that are not
// mapped, that are missing or closed; ".." at a drive's root; the start directory inside and
// outside the mapped drives.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/host_conditions.hpp"
#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;

// The sandbox's working directory as an absolute host path without a trailing slash.
std::string top(const Sandbox& box) {
  return box.path().lexically_normal().parent_path().string();
}

// Each sandbox holds the directories of a DOS machine's drive C:, in the lower case a copy
// to the host may have given them, a share for D:, and a directory outside both.
void lay_out(const Sandbox& box) {
  box.make_dir("dos/c/bbs/nodes");
  box.make_dir("share/NODES");
  box.make_dir("share/sub");
  box.make_dir("work/NODES");
}

struct DriveCase {
  const char* name;
  std::string page_dir;
  // NAME=value entries; {top} is the sandbox's working directory.
  std::vector<std::string> environment;
  std::string start = "work";  // the start directory, below the sandbox's
  // Where the page file lands, below the sandbox's working directory; or, when it starts
  // with "!", the text of the report that the open of the page file ends the run with.
  std::string outcome;
};

std::ostream& operator<<(std::ostream& out, const DriveCase& c) {
  return out << c.name;
}

class MappedDrives : public ::testing::TestWithParam<DriveCase> {};

TEST_P(MappedDrives, PageWhereTheDriveIsMapped) {
  const DriveCase& c = GetParam();
  Sandbox box;
  lay_out(box);
  box.write_file(c.start + "/oxvrnl.cfg", configuration(c.page_dir));
  RunOptions options;
  options.directory = c.start;
  for (std::string entry : c.environment) {
    if (const auto at = entry.find("{top}"); at != std::string::npos) {
      entry.replace(at, 5, top(box));
    }
    options.environment.push_back(entry);
  }

  const RunResult result = box.run("3\rHello\r", options);
  EXPECT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  if (c.outcome.starts_with('!')) {
    const auto report = split_report(result.out, c.outcome.substr(1));
    ASSERT_TRUE(report) << result.out;
    EXPECT_EQ(report->location, "0E3C:01B8");
    EXPECT_EQ(box.read_file("dos/c/bbs/nodes/PAGE.003"), std::nullopt);
    EXPECT_EQ(box.read_file("share/NODES/PAGE.003"), std::nullopt);
  } else {
    EXPECT_EQ(result.out, sent_transcript());
    EXPECT_EQ(box.read_file(c.outcome + "/PAGE.003"), kPageLine);
  }
}

const std::string kMapC = "VORNEL_DRIVE_C={top}/dos/c";
const std::string kMapD = "VORNEL_DRIVE_D={top}/share";

INSTANTIATE_TEST_SUITE_P(
    Drives, MappedDrives,
    ::testing::Values(
        // The configuration kept from the DOS machine.
        DriveCase{
            "KeptConfigurationOnMappedC", "C:\\BBS\\NODES\\", {kMapC}, "work", "dos/c/bbs/nodes"},
        DriveCase{
            "KeptConfigurationWithoutMapping", "C:\\BBS\\NODES\\", {}, "work", "!Path not found"},
        DriveCase{"RelativeMappingLiesBelowTheStartDirectory",
                  "C:\\BBS\\NODES\\",
                  {"VORNEL_DRIVE_C=../dos/c"},
                  "work",
                  "dos/c/bbs/nodes"},
        DriveCase{"MappingWithTrailingSlash",
                  "C:\\BBS\\NODES\\",
                  {kMapC + "/"},
                  "work",
                  "dos/c/bbs/nodes"},
        // A second drive: its current directory is its root.
        DriveCase{"RelativeNameOnMappedD", "D:NODES\\", {kMapD}, "work", "share/NODES"},
        DriveCase{"AbsoluteNameOnMappedD", "d:\\nodes\\", {kMapD}, "work", "share/NODES"},
        DriveCase{"RelativeNameOnUnmappedD", "D:NODES\\", {kMapC}, "work", "!Device unavailable"},
        DriveCase{"AbsoluteNameOnUnmappedD", "D:\\NODES\\", {kMapC}, "work", "!Path not found"},
        DriveCase{
            "EmptyValueMapsNoDrive", "D:\\NODES\\", {"VORNEL_DRIVE_D="}, "work", "!Path not found"},
        // A mapped directory that is not there.
        DriveCase{"AbsoluteNameOnMissingD",
                  "D:\\NODES\\",
                  {"VORNEL_DRIVE_D={top}/gone"},
                  "work",
                  "!Disk not ready"},
        DriveCase{"RelativeNameOnMissingD",
                  "D:NODES\\",
                  {"VORNEL_DRIVE_D={top}/gone"},
                  "work",
                  "!Disk not ready"},
        DriveCase{"DMappedToAFile",
                  "D:\\NODES\\",
                  {"VORNEL_DRIVE_D={top}/work/oxvrnl.cfg"},
                  "work",
                  "!Disk not ready"},
        DriveCase{"MissingCLeavesTheStartDirectory",
                  "NODES\\",
                  {"VORNEL_DRIVE_C={top}/gone"},
                  "work",
                  "work/NODES"},
        // ".." never climbs above a drive's root, though the host has a parent there.
        DriveCase{"ParentOfTheRootOfD", "D:..\\NODES\\", {kMapD}, "work", "!Bad file name"},
        DriveCase{"ParentOfTheRootOfC", "C:\\..\\NODES\\", {kMapC}, "work", "!Bad file name"},
        DriveCase{"ParentOfAStartDirectoryThatIsTheRoot",
                  "..\\share\\NODES\\",
                  {"VORNEL_DRIVE_C={top}/share"},
                  "share",
                  "!Bad file name"},
        DriveCase{"ParentWithinTheDrive", "..\\NODES\\", {kMapD}, "share/sub", "share/NODES"},
        // The start directory inside a mapped drive: that drive is current, with the start
        // directory as its current directory.
        DriveCase{"StartInsideCRelative", "NODES\\", {kMapC}, "dos/c/bbs", "dos/c/bbs/nodes"},
        DriveCase{
            "StartInsideCAbsolute", "C:\\BBS\\NODES\\", {kMapC}, "dos/c/bbs", "dos/c/bbs/nodes"},
        DriveCase{
            "StartInsideDRootOfTheCurrentDrive", "\\NODES\\", {kMapD}, "share/sub", "share/NODES"},
        DriveCase{
            "StartInsideDRelativeOnD", "D:..\\NODES\\", {kMapC, kMapD}, "share/sub", "share/NODES"},
        DriveCase{"StartInsideDRootOfC",
                  "C:BBS\\NODES\\",
                  {kMapC, kMapD},
                  "share/sub",
                  "dos/c/bbs/nodes"},
        // The start directory outside every mapped drive: C: stays current, relative names
        // mean the start directory and the directories above it, the root is C:'s own.
        DriveCase{"StartOutsideRelative", "NODES\\", {kMapC}, "work", "work/NODES"},
        DriveCase{"StartOutsideParent", "..\\share\\NODES\\", {kMapC}, "work", "share/NODES"},
        DriveCase{"StartOutsideRootOfC", "\\BBS\\NODES\\", {kMapC}, "work", "dos/c/bbs/nodes"}),
    [](const auto& info) { return std::string(info.param.name); });

// A symbolic link inside a drive that leads out of it is followed, as the host follows it.
TEST(MappedDriveLinks, ALinkOutOfTheDriveIsFollowed) {
  Sandbox box;
  lay_out(box);
  fs::create_directory_symlink(box.path("share/NODES"), box.path("dos/c/bbs/shared"));
  box.write_file("work/oxvrnl.cfg", configuration("C:\\BBS\\SHARED\\"));
  RunOptions options;
  options.directory = "work";
  options.environment = {"VORNEL_DRIVE_C=" + top(box) + "/dos/c"};
  const RunResult result = box.run("3\rHello\r", options);
  EXPECT_EQ(result.out, sent_transcript()) << describe(result);
  EXPECT_EQ(box.read_file("share/NODES/PAGE.003"), kPageLine);
}

// The start directory found through a link to the mapped directory is inside the drive.
TEST(MappedDriveLinks, AMappingThroughALinkHoldsTheStartDirectory) {
  Sandbox box;
  lay_out(box);
  fs::create_directory_symlink(box.path("dos"), box.path("dos-link"));
  box.write_file("dos/c/bbs/oxvrnl.cfg", configuration("\\BBS\\NODES\\"));
  RunOptions options;
  options.directory = "dos/c/bbs";
  options.environment = {"VORNEL_DRIVE_C=" + top(box) + "/dos-link/c"};
  const RunResult result = box.run("3\rHello\r", options);
  EXPECT_EQ(result.out, sent_transcript()) << describe(result);
  EXPECT_EQ(box.read_file("dos/c/bbs/nodes/PAGE.003"), kPageLine);
}

// A mapped directory that the user may not enter is a drive that is not ready. Root enters
// every directory, so under root the run is made as user nobody.
TEST(MappedDriveConditions, ADirectoryThatCannotBeEnteredIsNotReady) {
  Sandbox box;
  lay_out(box);
  box.write_file("work/oxvrnl.cfg", configuration("D:\\NODES\\"));
  RunOptions options;
  options.directory = "work";
  options.environment = {"VORNEL_DRIVE_D=" + top(box) + "/share"};
  if (::geteuid() == 0) {
    const std::optional<Account> account = nobody();
    if (!account) GTEST_SKIP() << "needs a user nobody to run as";
    box.open_to_others();
    if (auto why = closed_to_others(VORNEL_BINARY)) GTEST_SKIP() << *why;
    if (auto why = closed_to_others(box.path())) GTEST_SKIP() << *why;
    options.user = account;
  }
  fs::permissions(box.path("share"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const RunResult result = box.run("3\rHello\r", options);
  fs::permissions(box.path("share"), fs::perms::all);
  const auto report = split_report(result.out, "Disk not ready");
  ASSERT_TRUE(report) << describe(result) << result.out;
  EXPECT_EQ(report->location, "0E3C:01B8");
  EXPECT_EQ(box.list("share/NODES"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vornel_e2e
