// How the parts of DOS paths reach the names of a Windows host directory:
// ignoring case, through the volume's short names, by short forms and
// aliases; and the current directory in DOS form.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos/drive.hpp"
#include "platform/dos/names.hpp"
#include "platform/windows/dos_run.hpp"
#include "platform/windows/files.hpp"
#include "platform/windows/names.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::windows {
namespace {

using dos::Drive;
using testing::TempDir;

// The drive C: of a Windows host's files: its root the host directory
// `root`, its subdirectory `current` the current directory.
struct HostDrive {
  explicit HostDrive(const std::filesystem::path& root, const std::string& current = "",
                     Drive::Root kind = Drive::Root::always_there)
      : drive(files, 'C', host_path(root), host_path(root / current), kind) {}
  explicit HostDrive(const TempDir& root, const std::string& current = "")
      : HostDrive(root.path(), current) {}

  SystemCalls calls;
  std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
  Drive drive;
};

std::wstring host(const TempDir& root, const std::string& relative) {
  return (root.path() / relative).make_preferred().wstring();
}

// Compared as Windows names them, ignoring case.
::testing::AssertionResult same_path(const dos::HostPath& got, const std::wstring& want) {
  const std::wstring path = win32_path(got);
  if (_wcsicmp(path.c_str(), want.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << narrow_name(path) << " is not " << narrow_name(want);
}

TEST(WinDrive, LocatesNamesIgnoringCase) {
  TempDir root;
  root.write("Work/Nodes/Page.001", "x");
  const HostDrive c(root, "Work");
  const auto found = c.drive.locate("C:\\WORK\\NODES\\PAGE.001");
  EXPECT_TRUE(found.exists);
  EXPECT_TRUE(same_path(found.host_path, host(root, "Work/Nodes/Page.001")));

  const auto missing = c.drive.locate("C:\\WORK\\NODES\\PAGE.002");
  EXPECT_EQ(missing.error, dos_error::file_not_found);
  EXPECT_TRUE(same_path(missing.host_path, host(root, "Work/Nodes/PAGE.002")));
  EXPECT_EQ(c.drive.locate("C:\\WORK\\NONE\\PAGE.001").error, dos_error::path_not_found);
  EXPECT_EQ(c.drive.locate("C:\\WORK\\NODES\\PAGE.001\\X").error, dos_error::path_not_found);
  EXPECT_EQ(c.drive.locate("C:\\WORK\\").error, dos_error::file_not_found);
}

// A directory on the way is reached by its short form, the file itself by its
// alias, never a longer file name by its shortened form.
TEST(WinDrive, ReachesLongNamesByShortFormAndAlias) {
  TempDir root;
  root.write("longdirectory/page.0012", "long");
  root.write("longdirectory/.config", "dot");
  const HostDrive c(root);
  const std::string config = dos::alias(".config");

  const auto by_alias = c.drive.locate("C:\\LONGDIRE.CTO\\" + config);
  EXPECT_TRUE(same_path(by_alias.host_path, host(root, "longdirectory/.config")));
  EXPECT_EQ(c.drive.locate("C:\\LONGDIRE.CTO\\PAGE.001").error, dos_error::file_not_found);
}

// The short name that the volume keeps for an entry (wine makes its own)
// reaches it too, on the way and as the file itself.
TEST(WinDrive, TheVolumesOwnShortNamesReachTheirEntries) {
  TempDir root;
  root.write("long directory/page file.txt", "x");
  HostDrive c(root);
  std::string directory;
  c.files.list(host_path(root.path()),
               [&](const dos::HostEntry& entry) { directory = entry.short_name; });
  std::string file;
  c.files.list(host_path(root.path() / "long directory"),
               [&](const dos::HostEntry& entry) { file = entry.short_name; });
  if (directory.empty() || file.empty()) GTEST_SKIP() << "the volume keeps no short names";
  const auto found = c.drive.locate("C:\\" + directory + "\\" + file);
  EXPECT_TRUE(same_path(found.host_path, host(root, "long directory/page file.txt")));
}

// Two directories of one short form: the name written in full tells them
// apart; the short form alone names neither.
TEST(WinDrive, APartWrittenInFullTakesItsOwnEntryAndAnAmbiguousOneNone) {
  TempDir root;
  root.mkdir("bbs/pages_node01");
  root.write("bbs/pages_node02/page.0010", "x");
  const HostDrive c(root);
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
  for (const Case& k : cases) {
    const std::string dos =
        std::string("C:\\BBS\\PAGES_NO.DE0\\") +
        (std::string_view(k.written).ends_with("0010") ? "PAGE.001" : "PAGE.003");
    const auto place = c.drive.locate(dos, k.written);
    if (k.host_path) {
      EXPECT_EQ(place.error, dos_error::file_not_found) << k.written;
      EXPECT_TRUE(same_path(place.host_path, host(root, k.host_path))) << k.written;
    } else {
      EXPECT_EQ(place.error, dos_error::path_not_found) << k.written;
    }
  }
}

// Two directories of one short form, and neither named so: none is guessed.
TEST(WinDrive, RefusesAnAmbiguousShortForm) {
  TempDir root;
  root.write("longdirectory1/page.001", "1");
  root.write("longdirectory2/page.001", "2");
  const HostDrive c(root);
  EXPECT_EQ(c.drive.locate("C:\\LONGDIRE.CTO\\PAGE.001").error, dos_error::path_not_found);
}

// Windows has devices of its own in every directory too; DOS's are DOS's,
// whatever Windows would answer for them.
TEST(WinDrive, DeviceNamesAreDevicesInEveryDirectory) {
  TempDir root;
  root.mkdir("nodes");
  const HostDrive c(root);
  struct Case {
    const char* path;
    dos::DosDevice device;
  };
  for (const Case& k :
       {Case{"C:\\NUL", dos::DosDevice::null}, Case{"C:\\NODES\\NUL.TXT", dos::DosDevice::null},
        Case{"C:\\CON", dos::DosDevice::console}, Case{"C:\\COM1", dos::DosDevice::not_ready},
        Case{"C:\\LPT2.DOC", dos::DosDevice::not_ready}}) {
    const auto place = c.drive.locate(k.path);
    EXPECT_EQ(place.device, k.device) << k.path;
    EXPECT_EQ(place.error, dos_error::none) << k.path;
  }
}

// Every drive of the Windows host may lose its root (a drive with no
// medium, a share that has gone): a root that is there is ready, one that
// has gone is not.
TEST(WinDrive, ARootThatHasGoneIsNotReady) {
  TempDir root;
  root.write("page.001", "x");
  const HostDrive there(root.path(), "", Drive::Root::may_be_missing);
  EXPECT_TRUE(same_path(there.drive.locate("C:\\PAGE.001").host_path, host(root, "page.001")));
  const HostDrive gone(root.path() / "gone", "", Drive::Root::may_be_missing);
  EXPECT_TRUE(gone.drive.locate("C:\\PAGE.001").not_ready);
}

// Each part of the current directory in DOS form, and the form leads back
// to the directory.
TEST(WinDrive, TellsTheCurrentDirectoryInDosForm) {
  TempDir root;
  root.mkdir("bbs/nodes");
  EXPECT_EQ(HostDrive(root, "bbs/nodes").drive.current_directory(), "BBS\\NODES");
  EXPECT_EQ(HostDrive(root).drive.current_directory(), "");

  root.write("bbs/long directory/page.001", "x");
  const HostDrive c(root, "bbs/long directory");
  const std::optional<std::string> current = c.drive.current_directory();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->substr(0, 4), "BBS\\");
  const auto found = c.drive.locate("C:\\" + *current + "\\PAGE.001");
  EXPECT_TRUE(same_path(found.host_path, host(root, "bbs/long directory/page.001")));
}

// Deeper than DOS shows: the upper parts are one alias part, which leads back.
TEST(WinDrive, ACurrentDirectoryTooDeepForDosKeepsItsLastParts) {
  TempDir root;
  const std::string deep =
      "level001/level002/level003/level004/level005/level006/level007/level008";
  root.write(deep + "/page.001", "x");
  const HostDrive c(root, deep);
  const std::optional<std::string> current = c.drive.current_directory();
  ASSERT_TRUE(current);
  EXPECT_LE(current->size(), Drive::kMaxCurrentDirectory);
  EXPECT_EQ(current->front(), '~');
  EXPECT_TRUE(current->ends_with("\\LEVEL008"));
  const auto found = c.drive.locate("C:\\" + *current + "\\PAGE.001");
  EXPECT_TRUE(same_path(found.host_path, host(root, deep + "/page.001")));
}

}  // namespace
}  // namespace vornel::platform::windows
