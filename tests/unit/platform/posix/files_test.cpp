// What only a real POSIX host shows of its file services: symbolic links,
// the working directory as the process has it, and a path through a file.

#include "platform/posix/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/host_path_print.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::posix {
namespace {

using dos::HostError;
using dos::HostKind;
using dos::HostPath;

// The host path of an existing directory, its links resolved.
HostPath host_path_of(const std::filesystem::path& path) {
  HostPath split;
  for (const auto& name : std::filesystem::canonical(path)) {
    if (name != "/") split.names.push_back(name.string());
  }
  return split;
}

// The files take the process's working directory when they are made: a
// test that sets one runs in it, and is back where it was at its end.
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

// A link to a directory leads into it on the way, and a listing names the
// link itself.
TEST(PosixFiles, ALinkToADirectoryIsFollowedOnTheWayAndListedAsItself) {
  testing::TempDir top;
  top.mkdir("share/nodes");
  top.mkdir("dos/c");
  std::filesystem::create_directory_symlink(top.path() / "share", top.path() / "dos/c/shared");
  const SystemCalls calls;
  const std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
  const HostPath c = host_path_of(top.path() / "dos/c");

  const std::optional<dos::HostEntry> followed = files.look_up(c, "shared", true);
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->kind, HostKind::directory);
  const std::optional<dos::HostEntry> link = files.look_up(c, "shared", false);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->kind, HostKind::link);
  EXPECT_TRUE(files.is_directory(c.child("shared").child("nodes")));

  std::vector<std::string> listed;
  EXPECT_EQ(files.list(c, [&](const dos::HostEntry& entry) { listed.push_back(entry.name); }),
            HostError::none);
  EXPECT_EQ(listed, std::vector<std::string>{"shared"});
}

// "." below a path is a directory that may be entered only when the path is
// one: how a drive tells that its root is there.
TEST(PosixFiles, TheDotBelowAPathIsADirectoryOnlyBelowADirectory) {
  testing::TempDir top;
  top.mkdir("directory");
  top.write("file", "x");
  std::filesystem::create_directory_symlink(top.path() / "directory", top.path() / "link");
  std::filesystem::create_directory_symlink(top.path() / "gone", top.path() / "dangling");
  const SystemCalls calls;
  const std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
  struct Case {
    const char* name;
    bool directory;
  };
  const Case cases[] = {
      {"directory", true}, {"link", true}, {"file", false}, {"gone", false}, {"dangling", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.is_directory(host_path_of(top.path()).child(c.name).child(".")), c.directory);
  }
}

// A setting names a directory below the working directory or from the root,
// with its links resolved where it exists, as the host names the working
// directory itself; a missing one is taken as it is written.
TEST(PosixFiles, ASettingIsPlacedBelowTheWorkingDirectoryWithItsLinksResolved) {
  testing::TempDir top;
  top.mkdir("dos/c/bbs");
  top.mkdir("share");
  std::filesystem::create_directory_symlink(top.path() / "share", top.path() / "dos/c/shared");
  const std::string root = std::filesystem::canonical(top.path()).string();
  const InDirectory in(top.path() / "dos/c/bbs");
  const SystemCalls calls;
  const std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
  EXPECT_EQ(files.working_directory(), host_path_of(top.path() / "dos/c/bbs"));
  struct Case {
    std::string setting;
    std::vector<std::string> below_top;
  };
  const Case cases[] = {
      {"..", {"dos", "c"}},
      {".", {"dos", "c", "bbs"}},
      {"../shared", {"share"}},
      {root + "/dos/c/", {"dos", "c"}},
      {root + "/dos/c/shared", {"share"}},
      {"relative", {"dos", "c", "bbs", "relative"}},
      {root + "/gone", {"gone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    HostPath expected = host_path_of(top.path());
    for (const std::string& name : c.below_top) expected = expected.child(name);
    EXPECT_EQ(files.directory_of(c.setting), expected);
  }
}

// A working directory removed before the start cannot be told, nor can a
// setting below it be placed; one from the root still can.
TEST(PosixFiles, AWorkingDirectoryThatIsGoneCannotBeTold) {
  testing::TempDir top;
  top.mkdir("gone");
  top.mkdir("share");
  const InDirectory in(top.path() / "gone");
  std::filesystem::remove(top.path() / "gone");
  const SystemCalls calls;
  const std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
  EXPECT_EQ(files.working_directory(), std::nullopt);
  EXPECT_EQ(files.directory_of("share"), std::nullopt);
  EXPECT_EQ(files.directory_of(std::filesystem::canonical(top.path()).string() + "/share"),
            host_path_of(top.path() / "share"));
}

}  // namespace
}  // namespace vornel::platform::posix
