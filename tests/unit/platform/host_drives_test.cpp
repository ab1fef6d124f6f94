#include "platform/posix/host_drives.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace vornel::platform::posix {
namespace {

using Mappings = std::vector<HostDrives::Mapping>;

// The drives take the start directory for the process's own: a test that
// locates names runs in it, and is back where it was at its end.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& directory)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~InDirectory() { std::filesystem::current_path(before_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

// A host path that may be relative to the working directory, made absolute.
std::filesystem::path absolute(const std::string& host_path) {
  return std::filesystem::absolute(host_path).lexically_normal();
}

// A host directory below the temporary one, "{top}" standing for it.
std::string placed(const testing::TempDir& top, std::string path) {
  if (const auto at = path.find("{top}"); at != std::string::npos) {
    path.replace(at, 5, top.path().string());
  }
  return path;
}

struct CurrentCase {
  const char* name;
  Mappings mappings;  // directories with {top}
  const char* start;  // below {top}
  char current;       // the current drive's letter
  // The current directories of drives, in DOS form; none: no such drive.
  std::map<char, std::optional<std::string>> directories;
};

// Which drive is current, and what the current directory of each drive is.
TEST(HostDrives, TheDriveThatHoldsTheStartDirectoryIsCurrent) {
  const CurrentCase cases[] = {
      {"no mapping", {}, "work", 'C', {{'D', std::nullopt}}},
      {"inside C", {{'C', "{top}/dos/c"}}, "dos/c/bbs/node1", 'C', {{'C', "BBS\\NODE1"}}},
      {"at C's root", {{'C', "{top}/dos/c"}}, "dos/c", 'C', {{'C', ""}}},
      {"inside D", {{'D', "{top}/share"}}, "share/nodes", 'D', {{'D', "NODES"}}},
      {"inside D, C mapped elsewhere",
       {{'C', "{top}/dos/c"}, {'D', "{top}/share"}},
       "share/nodes",
       'D',
       {{'C', ""}, {'D', "NODES"}}},
      {"inside D inside C",
       {{'C', "{top}/dos/c"}, {'D', "{top}/dos/c/bbs"}},
       "dos/c/bbs/node1",
       'D',
       {{'C', "BBS\\NODE1"}, {'D', "NODE1"}}},
      {"two letters, one directory",
       {{'E', "{top}/share"}, {'D', "{top}/share"}},
       "share/nodes",
       'D',
       {{'D', "NODES"}, {'E', "NODES"}}},
      {"relative, below the start directory", {{'C', ".."}}, "dos/c/bbs", 'C', {{'C', "BBS"}}},
      {"trailing slash", {{'C', "{top}/dos/c/"}}, "dos/c/bbs", 'C', {{'C', "BBS"}}},
      {"missing D", {{'D', "{top}/gone"}}, "work", 'C', {{'D', ""}}},
      {"not a letter", {{'1', "{top}/share"}, {'[', "{top}/share"}}, "share", 'C', {}},
  };
  testing::TempDir top;
  top.mkdir("dos/c/bbs/node1");
  top.mkdir("share/nodes");
  top.mkdir("work");
  const SystemCalls calls;
  for (const CurrentCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mappings mappings = c.mappings;
    for (HostDrives::Mapping& mapping : mappings)
      mapping.directory = placed(top, mapping.directory);
    const HostDrives drives(calls, mappings, (top.path() / c.start).string());
    EXPECT_EQ(static_cast<char>('A' + drives.current_drive()), c.current);
    for (const auto& [letter, directory] : c.directories) {
      EXPECT_EQ(drives.current_directory(letter), directory) << letter;
    }
  }
}

// C: mapped elsewhere than the start directory stays current, and its
// current directory leads to the start directory.
TEST(HostDrives, OutsideEveryMappedDriveCIsCurrentAndLeadsToTheStartDirectory) {
  testing::TempDir top;
  top.mkdir("dos/c");
  top.mkdir("work");
  const SystemCalls calls;
  const InDirectory in(top.path() / "work");
  const HostDrives drives(calls, {{'C', (top.path() / "dos/c").string()}},
                          (top.path() / "work").string());
  EXPECT_EQ(drives.current_drive(), 2);
  const std::optional<std::string> current = drives.current_directory('C');
  ASSERT_TRUE(current);
  const auto place = drives.locate({"C:\\" + *current + "\\OXVRNL.CFG"});
  EXPECT_EQ(place.error, dos_error::file_not_found);
  EXPECT_EQ(absolute(place.host_path), top.path() / "work/OXVRNL.CFG");
  EXPECT_EQ(absolute(drives.locate({"C:\\OXVRNL.CFG"}).host_path), top.path() / "dos/c/OXVRNL.CFG");
}

// Each drive locates its own paths, in the directory it is mapped to.
TEST(HostDrives, EachPathIsLocatedOnItsOwnDrive) {
  testing::TempDir top;
  top.mkdir("dos/c/bbs/nodes");
  top.mkdir("share/nodes");
  top.mkdir("work");
  top.write("file", "x");
  std::filesystem::create_directory_symlink(top.path() / "share", top.path() / "dos/c/shared");
  const SystemCalls calls;
  const InDirectory in(top.path() / "work");
  const HostDrives drives(calls,
                          {{'C', placed(top, "{top}/dos/c")},
                           {'D', placed(top, "{top}/share")},
                           {'E', placed(top, "{top}/gone")},
                           {'F', placed(top, "{top}/file")},
                           {'G', "relative"}},
                          (top.path() / "work").string());
  struct Case {
    const char* dos_path;
    const char* host_path;  // below {top}; nullptr: none told
    std::uint16_t error;
    bool not_ready;
  };
  const Case cases[] = {
      {"C:\\BBS\\NODES\\PAGE.003", "dos/c/bbs/nodes/PAGE.003", dos_error::file_not_found, false},
      {"C:\\SHARED\\NODES\\PAGE.003", "dos/c/shared/nodes/PAGE.003", dos_error::file_not_found,
       false},
      {"D:\\NODES\\PAGE.003", "share/nodes/PAGE.003", dos_error::file_not_found, false},
      {"D:\\BBS\\NODES\\PAGE.003", nullptr, dos_error::path_not_found, false},
      {"E:\\PAGE.003", nullptr, dos_error::none, true},
      {"F:\\PAGE.003", nullptr, dos_error::none, true},
      {"G:\\PAGE.003", nullptr, dos_error::none, true},
      {"H:\\PAGE.003", nullptr, dos_error::path_not_found, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const auto place = drives.locate({c.dos_path});
    EXPECT_EQ(place.not_ready, c.not_ready);
    if (c.not_ready) continue;
    EXPECT_EQ(place.error, c.error);
    if (c.host_path) {
      EXPECT_EQ(absolute(place.host_path), top.path() / c.host_path);
    }
  }
}

// A relative mapping when the start directory cannot be told: the drive
// cannot be placed, and is never ready.
TEST(HostDrives, ARelativeMappingWithoutAStartDirectoryIsNeverReady) {
  const SystemCalls calls;
  const HostDrives drives(calls, {{'D', "share"}}, std::nullopt);
  EXPECT_EQ(drives.current_drive(), 2);
  EXPECT_EQ(drives.current_directory('D'), std::nullopt);
  EXPECT_EQ(drives.current_directory('C'), std::nullopt);
  EXPECT_TRUE(drives.locate({"D:\\PAGE.003"}).not_ready);
}

}  // namespace
}  // namespace vornel::platform::posix
