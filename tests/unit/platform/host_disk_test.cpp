#include "platform/host/host_disk.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vornel::platform::host {
namespace {

TEST(HostDisk, HostNamesAppearInTheirShortForm) {
  EXPECT_EQ(HostDisk::dos_name("page.001"), "PAGE.001");
  EXPECT_EQ(HostDisk::dos_name("longdirectory"), "LONGDIRE.CTO");
  EXPECT_EQ(HostDisk::dos_name("notes.text"), "NOTES.TEX");
  // No short form: a stable alias of four characters, ~ and three digits.
  const std::string alias = HostDisk::dos_name(".config");
  EXPECT_EQ(alias.substr(0, 5), "CONF~");
  EXPECT_EQ(alias.size(), 8u);
  EXPECT_EQ(HostDisk::dos_name(".config"), alias);
  EXPECT_NE(HostDisk::dos_name("a.tar.gz"), HostDisk::dos_name("a.tar.bz"));
}

TEST(HostDisk, LocatesByShortFormPreferringExactNames) {
  testing::TempDir root;
  root.mkdir("work/nodes");
  root.write("work/nodes/Page.001", "x");
  root.write("work/nodes/page.0012", "y");
  HostDisk disk(root.path().string(), (root.path() / "work").string());
  EXPECT_EQ(disk.current_directory(), "WORK");

  const auto found = disk.locate("C:\\WORK\\NODES\\PAGE.001");
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(found.host_path, (root.path() / "work/nodes/Page.001").string());

  const auto missing = disk.locate("C:\\WORK\\NODES\\PAGE.002");
  EXPECT_EQ(missing.error, dos_error::file_not_found);
  EXPECT_EQ(missing.host_path, (root.path() / "work/nodes/PAGE.002").string());
  EXPECT_EQ(disk.locate("C:\\WORK\\NONE\\PAGE.001").error, dos_error::path_not_found);
  EXPECT_EQ(disk.locate("D:\\PAGE.001").error, dos_error::path_not_found);
}

TEST(HostDisk, TheWorkingDirectoryWinsAmongEqualShortForms) {
  testing::TempDir root;
  root.mkdir("tmp.aaaa1");
  root.mkdir("tmp.aaaa2");
  HostDisk disk(root.path().string(), (root.path() / "tmp.aaaa2").string());
  ASSERT_EQ(disk.current_directory(), "TMP.AAA");
  EXPECT_EQ(disk.locate("C:\\TMP.AAA").host_path, (root.path() / "tmp.aaaa2").string());
}

}  // namespace
}  // namespace vornel::platform::host
