// The host in memory that the DOS's tests run on: what it must do for those
// tests to prove anything, for they would pass without it.

#include "platform/sim/memory_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_path_print.hpp"

namespace vornel::platform::dos {
namespace {

using sim::MemoryFiles;

std::vector<std::string> listing(MemoryFiles& files, const HostPath& directory, HostError& error) {
  std::vector<std::string> names;
  error = files.list(directory, [&](const HostEntry& entry) { names.push_back(entry.name); });
  return names;
}

// A test of which entry a name means relies on the listing order differing
// from the order of the names' bytes, and on names that differ in case
// being different names.
TEST(MemoryFiles, ListsEntriesInTheOrderTheyWereMadeAndTellsCaseApart) {
  MemoryFiles files;
  files.make_directory("work/nodes");
  files.write_file("work/NODES/b", "");
  files.write_file("work/NODES/a", "");
  files.make_directory("work/Nodes");
  HostError error = HostError::none;
  EXPECT_EQ(listing(files, {"", {"work"}}, error),
            (std::vector<std::string>{"nodes", "NODES", "Nodes"}));
  EXPECT_EQ(error, HostError::none);
  EXPECT_EQ(listing(files, {"", {"work", "NODES"}}, error), (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(files.look_up({"", {"work"}}, "NOdes", true));
  EXPECT_FALSE(files.exists("work/nodes/b"));

  files.cut_listing("work", 2);
  EXPECT_EQ(listing(files, {"", {"work"}}, error), (std::vector<std::string>{"nodes", "NODES"}));
  EXPECT_EQ(error, HostError::io_error);
  files.make_unlisted("work/NODES");
  EXPECT_TRUE(listing(files, {"", {"work", "NODES"}}, error).empty());
  EXPECT_EQ(error, HostError::access_denied);
  EXPECT_TRUE(files.look_up({"", {"work", "NODES"}}, "a", false)) << "it may still be searched";
}

// The DOS's sharing rules are proved against these locks: a second handle of
// the same run is refused the lock as another program is.
TEST(MemoryFiles, ALockIsHeldAgainstEveryOtherHandle) {
  MemoryFiles files;
  files.write_file("PAGE.001", "x");
  files.hold_elsewhere("PAGE.002");
  const HostOpened first = files.open({"", {"PAGE.001"}}, true).value;
  const HostOpened second = files.open({"", {"PAGE.001"}}, false).value;
  const HostOpened held = files.open({"", {"PAGE.002"}}, true).value;
  EXPECT_NE(first.file, second.file);
  EXPECT_EQ(first.status.identity, second.status.identity);
  EXPECT_EQ(files.lock(first.file), HostError::none);
  EXPECT_FALSE(files.held_against_reading(first.file));
  EXPECT_TRUE(files.held_against_reading(second.file));
  EXPECT_EQ(files.lock(second.file), HostError::lock_held);
  EXPECT_EQ(files.lock(held.file), HostError::lock_held);
  EXPECT_TRUE(files.held_against_reading(held.file));
  files.close(first.file);
  EXPECT_FALSE(files.held_against_reading(second.file)) << "a close ends the lock";
}

}  // namespace
}  // namespace vornel::platform::dos
