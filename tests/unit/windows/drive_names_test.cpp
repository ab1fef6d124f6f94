#include "platform/windows/win_drives.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/names.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::windows {
namespace {

using testing::TempDir;

// C:\ is the temporary directory, its subdirectory `current` the current directory.
WinDrives drives_of(const TempDir& root, const std::string& current = "") {
  return WinDrives(root.path().wstring(), (root.path() / current).wstring());
}

std::wstring host(const TempDir& root, const std::string& relative) {
  return (root.path() / relative).make_preferred().wstring();
}

// Compared as Windows names them, ignoring case.
::testing::AssertionResult same_path(const std::wstring& got, const std::wstring& want) {
  if (_wcsicmp(got.c_str(), want.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::string(got.begin(), got.end()) << " is not "
                                       << std::string(want.begin(), want.end());
}

TEST(WinDrives, LocatesNamesIgnoringCase) {
  TempDir root;
  root.write("Work/Nodes/Page.001", "x");
  const WinDrives drives = drives_of(root, "Work");
  const auto found = drives.locate({"C:\\WORK\\NODES\\PAGE.001"});
  EXPECT_TRUE(found.exists);
  EXPECT_TRUE(same_path(found.host_path, host(root, "Work/Nodes/Page.001")));

  const auto missing = drives.locate({"C:\\WORK\\NODES\\PAGE.002"});
  EXPECT_EQ(missing.error, dos_error::file_not_found);
  EXPECT_TRUE(same_path(missing.host_path, host(root, "Work/Nodes/PAGE.002")));
  EXPECT_EQ(drives.locate({"C:\\WORK\\NONE\\PAGE.001"}).error, dos_error::path_not_found);
  EXPECT_EQ(drives.locate({"C:\\WORK\\NODES\\PAGE.001\\X"}).error, dos_error::path_not_found);
  EXPECT_EQ(drives.locate({"C:\\WORK\\"}).error, dos_error::file_not_found);
  EXPECT_EQ(drives.locate({"PAGE.001"}).error, dos_error::path_not_found);
}

// A directory on the way is reached by its short form, the file itself by its
// alias, never a longer file name by its shortened form.
TEST(WinDrives, ReachesLongNamesByShortFormAndAlias) {
  TempDir root;
  root.write("longdirectory/page.0012", "long");
  root.write("longdirectory/.config", "dot");
  const WinDrives drives = drives_of(root);
  const std::string config = alias(".config");

  const auto by_alias = drives.locate({("C:\\LONGDIRE.CTO\\" + config).c_str()});
  EXPECT_TRUE(same_path(by_alias.host_path, host(root, "longdirectory/.config")));
  EXPECT_EQ(drives.locate({"C:\\LONGDIRE.CTO\\PAGE.001"}).error, dos_error::file_not_found);
}

// Two directories of one short form: the name written in full tells them
// apart; the short form alone names neither.
TEST(WinDrives, APartWrittenInFullTakesItsOwnEntryAndAnAmbiguousOneNone) {
  TempDir root;
  root.mkdir("bbs/pages_node01");
  root.write("bbs/pages_node02/page.0010", "x");
  const WinDrives drives = drives_of(root);
  struct Case {
    const char* written;    // empty: as the DOS path
    const char* host_path;  // nullptr: refused with 3
  };
  const Case cases[] = {
      {"C:\\bbs\\pages_node02\\page.003", "bbs/pages_node02/PAGE.003"},
      {"C:\\bbs\\Pages_Node01\\page.003", "bbs/pages_node01/PAGE.003"},
      // The file itself is its DOS name only: node 10 pages PAGE.001.
      {"C:\\bbs\\pages_node02\\page.0010", "bbs/pages_node02/PAGE.001"},
      {"", nullptr},
      {"C:\\bbs\\pages_node03\\page.003", nullptr},
  };
  for (const Case& c : cases) {
    const std::string dos =
        std::string("C:\\BBS\\PAGES_NO.DE0\\") +
        (std::string_view(c.written).ends_with("0010") ? "PAGE.001" : "PAGE.003");
    const auto place = drives.locate({dos, c.written});
    if (c.host_path) {
      EXPECT_EQ(place.error, dos_error::file_not_found) << c.written;
      EXPECT_TRUE(same_path(place.host_path, host(root, c.host_path))) << c.written;
    } else {
      EXPECT_EQ(place.error, dos_error::path_not_found) << c.written;
    }
  }
}

// Two directories of one short form, and neither named so: none is guessed.
TEST(WinDrives, RefusesAnAmbiguousShortForm) {
  TempDir root;
  root.write("longdirectory1/page.001", "1");
  root.write("longdirectory2/page.001", "2");
  const WinDrives drives = drives_of(root);
  EXPECT_EQ(drives.locate({"C:\\LONGDIRE.CTO\\PAGE.001"}).error, dos_error::path_not_found);
}

TEST(WinDrives, DeviceNamesAreDevicesInEveryDirectory) {
  TempDir root;
  root.mkdir("nodes");
  const WinDrives drives = drives_of(root);
  struct Case {
    const char* path;
    DosDevice device;
  };
  for (const Case& c :
       {Case{"C:\\NUL", DosDevice::null}, Case{"C:\\NODES\\NUL.TXT", DosDevice::null},
        Case{"C:\\CON", DosDevice::console}, Case{"C:\\COM1", DosDevice::not_ready},
        Case{"C:\\LPT2.DOC", DosDevice::not_ready}}) {
    const auto place = drives.locate({c.path});
    EXPECT_EQ(place.device, c.device) << c.path;
    EXPECT_EQ(place.error, dos_error::none) << c.path;
  }
}

// The table has C: alone: another letter is a drive that is not ready, and has
// no current directory. A root that has gone is not ready either.
TEST(WinDrives, AMissingDriveIsNotReady) {
  TempDir root;
  const WinDrives drives = drives_of(root);
  EXPECT_TRUE(drives.locate({"D:\\PAGE.001"}).not_ready);
  EXPECT_EQ(drives.current_directory('D'), std::nullopt);
  EXPECT_EQ(drives.current_drive(), 2);
  const WinDrives gone(host(root, "gone"), host(root, "gone"));
  EXPECT_TRUE(gone.locate({"C:\\PAGE.001"}).not_ready);
}

// Each part of the current directory in DOS form: the short name where the
// volume keeps one (wine makes its own), else the short form or alias; and
// the form leads back to the directory.
TEST(WinDrives, TellsTheCurrentDirectoryInDosForm) {
  TempDir root;
  root.mkdir("bbs/nodes");
  EXPECT_EQ(drives_of(root, "bbs/nodes").current_directory('C'), "BBS\\NODES");
  EXPECT_EQ(drives_of(root).current_directory('C'), "");

  root.write("bbs/long directory/page.001", "x");
  const WinDrives drives = drives_of(root, "bbs/long directory");
  const std::optional<std::string> current = drives.current_directory('C');
  ASSERT_TRUE(current);
  EXPECT_EQ(current->substr(0, 4), "BBS\\");
  const auto found = drives.locate({("C:\\" + *current + "\\PAGE.001").c_str()});
  EXPECT_TRUE(same_path(found.host_path, host(root, "bbs/long directory/page.001")));
}

// Deeper than DOS shows: the upper parts are one alias part, which leads back.
TEST(WinDrives, ACurrentDirectoryTooDeepForDosKeepsItsLastParts) {
  TempDir root;
  const std::string deep =
      "level001/level002/level003/level004/level005/level006/level007/level008";
  root.write(deep + "/page.001", "x");
  const WinDrives drives = drives_of(root, deep);
  const std::optional<std::string> current = drives.current_directory('C');
  ASSERT_TRUE(current);
  EXPECT_LE(current->size(), WinDrives::kMaxCurrentDirectory);
  EXPECT_EQ(current->front(), '~');
  EXPECT_TRUE(current->ends_with("\\LEVEL008"));
  const auto found = drives.locate({("C:\\" + *current + "\\PAGE.001").c_str()});
  EXPECT_TRUE(same_path(found.host_path, host(root, deep + "/page.001")));
}

}  // namespace
}  // namespace vornel::platform::windows
