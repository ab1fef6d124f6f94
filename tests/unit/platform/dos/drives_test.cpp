/*
 * Builds a Drives object over an in-memory host tree and checks how drive letters map to host
 * directories. Each test makes its directories, sets the host's working directory, and then
 * constructs Drives from that tree and a list of VORNEL_DRIVE_ entries. Drives takes no start
 * directory of its own, so it can only learn it through the tree. The tests then ask for the
 * current drive, the current directory of a letter, or the host path behind a DOS path. Results
 * depend on which roots hold the start directory, so changing a start path can change the expected
 * letter.
 */
#include "platform/dos/drives.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/memory_files.hpp"
#include "support/host_path_print.hpp"

namespace vornel::platform::dos {
namespace {

using sim::MemoryFiles;
using Environment = std::vector<std::string>;

// One row of the tables in two tests. Letters left out of `directories` are not checked, so a row
// states only what matters to it.
struct CurrentCase {
  const char* name;
  Environment environment;
  const char* start;  // the working directory, from the root
  char current;       // the current drive's letter
  // The current directories of drives, in DOS form; none: no such drive.
  std::map<char, std::optional<std::string>> directories;
};

// Which drive is current, and what the current directory of each drive is.
TEST(Drives, TheDriveThatHoldsTheStartDirectoryIsCurrent) {
  // When several mapped roots hold the start directory, the deepest one is current: for
  // dos/c/bbs/node1, D at /dos/c/bbs wins over C at /dos/c, while C still reports BBS\NODE1. Equal
  // roots go to the lower letter, even though E is listed before D. A missing directory still
  // makes a drive, with an empty current directory. The character [ follows Z in ASCII, so it
  // tests the upper end of the letter range.
  const CurrentCase cases[] = {
      {"no mapping", {}, "work", 'C', {{'C', "WORK"}, {'D', std::nullopt}}},
      {"inside C", {"VORNEL_DRIVE_C=/dos/c"}, "dos/c/bbs/node1", 'C', {{'C', "BBS\\NODE1"}}},
      {"at C's root", {"VORNEL_DRIVE_C=/dos/c"}, "dos/c", 'C', {{'C', ""}}},
      {"inside D",
       {"VORNEL_DRIVE_D=/share"},
       "share/nodes",
       'D',
       {{'C', "SHARE\\NODES"}, {'D', "NODES"}}},
      {"inside D, C mapped elsewhere",
       {"VORNEL_DRIVE_C=/dos/c", "VORNEL_DRIVE_D=/share"},
       "share/nodes",
       'D',
       {{'C', ""}, {'D', "NODES"}}},
      {"inside D inside C",
       {"VORNEL_DRIVE_C=/dos/c", "VORNEL_DRIVE_D=/dos/c/bbs"},
       "dos/c/bbs/node1",
       'D',
       {{'C', "BBS\\NODE1"}, {'D', "NODE1"}}},
      {"two letters, one directory",
       {"VORNEL_DRIVE_E=/share", "VORNEL_DRIVE_D=/share"},
       "share/nodes",
       'D',
       {{'D', "NODES"}, {'E', "NODES"}}},
      {"relative, below the start directory",
       {"VORNEL_DRIVE_C=.."},
       "dos/c/bbs",
       'C',
       {{'C', "BBS"}}},
      {"trailing slash", {"VORNEL_DRIVE_C=/dos/c/"}, "dos/c/bbs", 'C', {{'C', "BBS"}}},
      {"missing D", {"VORNEL_DRIVE_D=/gone"}, "work", 'C', {{'D', ""}}},
      {"not a letter, or empty",
       {"VORNEL_DRIVE_1=/share", "VORNEL_DRIVE_[=/share", "VORNEL_DRIVE_D="},
       "share",
       'C',
       {{'D', std::nullopt}}},
  };
  MemoryFiles files;
  files.make_directory("dos/c/bbs/node1");
  files.make_directory("share/nodes");
  files.make_directory("work");
  for (const CurrentCase& c : cases) {
    SCOPED_TRACE(c.name);
    files.set_working_directory(MemoryFiles::path(c.start));
    const Drives drives(files, c.environment);
    // Drives are numbered from A as 0, so C is 2.
    EXPECT_EQ(static_cast<char>('A' + drives.current_drive()), c.current);
    for (const auto& [letter, directory] : c.directories) {
      // Comparing optionals keeps an empty string, a drive at its root, apart from no value at
      // all.
      EXPECT_EQ(drives.current_directory(letter), directory) << letter;
    }
  }
}

// C: mapped elsewhere than the start directory stays current, and its
// current directory leads to the start directory.
TEST(Drives, OutsideEveryMappedDriveCIsCurrentAndLeadsToTheStartDirectory) {
  MemoryFiles files;
  files.make_directory("dos/c");
  files.make_directory("work");
  files.set_working_directory(HostPath{"", {"work"}});
  const Drives drives(files, {"VORNEL_DRIVE_C=/dos/c"});
  EXPECT_EQ(drives.current_drive(), 2);
  const std::optional<std::string> current = drives.current_directory('C');
  ASSERT_TRUE(current);
  const std::string path = "C:\\" + *current + "\\OXVRNL.CFG";
  // Only the file is missing here; the error would be path_not_found if the current directory did
  // not lead anywhere.
  const Drive::Place place = drives.locate({path});
  EXPECT_EQ(place.error, dos_error::file_not_found);
  EXPECT_EQ(place.host_path, (HostPath{"", {"work", "OXVRNL.CFG"}}));
  // Without that prefix the same file name falls in C's own root, dos/c.
  EXPECT_EQ(drives.locate({"C:\\OXVRNL.CFG"}).host_path,
            (HostPath{"", {"dos", "c", "OXVRNL.CFG"}}));
}

// Each drive locates its own paths, in the directory it is mapped to.
TEST(Drives, EachPathIsLocatedOnItsOwnDrive) {
  MemoryFiles files;
  files.make_directory("dos/c/bbs/nodes");
  files.make_directory("share/nodes");
  files.make_directory("work");
  files.write_file("file", "x");
  files.set_working_directory(HostPath{"", {"work"}});
  // E has no directory, F names a plain file, and G would be work/relative, which is never made.
  const Drives drives(files,
                      {"VORNEL_DRIVE_C=/dos/c", "VORNEL_DRIVE_D=/share", "VORNEL_DRIVE_E=/gone",
                       "VORNEL_DRIVE_F=/file", "VORNEL_DRIVE_G=relative"});
  struct Case {
    const char* dos_path;
    std::optional<HostPath> host_path;  // none: none told
    std::uint16_t error;
    bool not_ready;
  };
  // BBS exists only below C's root, so the D:\BBS row shows that D does not fall back to C. Drives
  // that are not ready report no error code, so `error` alone cannot tell success; H, which has no
  // mapping, gives path_not_found instead.
  const Case cases[] = {
      {"C:\\BBS\\NODES\\PAGE.003", HostPath{"", {"dos", "c", "bbs", "nodes", "PAGE.003"}},
       dos_error::file_not_found, false},
      {"D:\\NODES\\PAGE.003", HostPath{"", {"share", "nodes", "PAGE.003"}},
       dos_error::file_not_found, false},
      {"D:\\BBS\\NODES\\PAGE.003", std::nullopt, dos_error::path_not_found, false},
      {"E:\\PAGE.003", std::nullopt, dos_error::none, true},
      {"F:\\PAGE.003", std::nullopt, dos_error::none, true},
      {"G:\\PAGE.003", std::nullopt, dos_error::none, true},
      {"H:\\PAGE.003", std::nullopt, dos_error::path_not_found, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const Drive::Place place = drives.locate({c.dos_path});
    EXPECT_EQ(place.not_ready, c.not_ready);
    EXPECT_EQ(place.error, c.error);
    EXPECT_EQ(place.host_path, c.host_path.value_or(HostPath{}));
  }
}

// The host's own drives are drives too, each with the current directory the
// host gives it; a mapping takes a letter from the host, and a mapped drive
// that holds the start directory is current before a host's drive.
TEST(Drives, TheHostsOwnDrivesKeepTheirCurrentDirectories) {
  // M at the host root is shallower than E, yet M is current: depth does not decide between a
  // mapped drive and one of the host's. Mapping D also drops the host's current directory for it,
  // so D reports an empty string, not WORK.
  const CurrentCase cases[] = {
      {"on a drive of the host's",
       {},
       "e/node",
       'E',
       {{'C', "E\\NODE"}, {'D', "WORK"}, {'E', "NODE"}}},
      {"a mapping in place of the host's", {"VORNEL_DRIVE_D=/share"}, "e/node", 'E', {{'D', ""}}},
      {"a mapped drive before the host's",
       {"VORNEL_DRIVE_M=/"},
       "e/node",
       'M',
       {{'E', "NODE"}, {'M', "E\\NODE"}}},
  };
  MemoryFiles files;
  files.make_directory("d/work");
  files.make_directory("e/node");
  files.make_directory("share");
  // Only D is given a current directory. E gets NODE from the start directory e/node, and F's root
  // is never made.
  files.add_drive({'D', {"", {"d"}}, HostPath{"", {"d", "work"}}, false});
  files.add_drive({'E', {"", {"e"}}, std::nullopt, false});
  files.add_drive({'F', {"", {"f"}}, std::nullopt, false});
  for (const CurrentCase& c : cases) {
    SCOPED_TRACE(c.name);
    files.set_working_directory(MemoryFiles::path(c.start));
    const Drives drives(files, c.environment);
    EXPECT_EQ(static_cast<char>('A' + drives.current_drive()), c.current);
    for (const auto& [letter, directory] : c.directories) {
      EXPECT_EQ(drives.current_directory(letter), directory) << letter;
    }
  }
  const Drives drives(files, {});
  EXPECT_EQ(drives.locate({"D:\\WORK\\X"}).host_path, (HostPath{"", {"d", "work", "X"}}));
  EXPECT_TRUE(drives.locate({"F:\\X"}).not_ready) << "a drive of the host's with no medium";
}

// A relative mapping when the start directory cannot be told: the drive
// cannot be placed, and is never ready.
TEST(Drives, ARelativeMappingWithoutAStartDirectoryIsNeverReady) {
  MemoryFiles files;
  // The directory exists, so the drive is not ready because the start directory is unknown, not
  // because its target is missing.
  files.make_directory("share");
  files.set_working_directory(std::nullopt);
  const Drives drives(files, {"VORNEL_DRIVE_D=share"});
  EXPECT_EQ(drives.current_drive(), 2);
  // No value here does not mean that D is absent: a letter without a drive would give
  // path_not_found below, not a drive that is not ready.
  EXPECT_EQ(drives.current_directory('D'), std::nullopt);
  EXPECT_EQ(drives.current_directory('C'), std::nullopt);
  EXPECT_TRUE(drives.locate({"D:\\PAGE.003"}).not_ready);
}

}  // namespace
}  // namespace vornel::platform::dos
