// The rule for a link as the last part of a path, on the real host: a link
// of another user in a sticky directory that every user may write is never
// followed, not even when that user swaps the name between a link and a
// file of their own while the program looks at it.

#include "platform/posix/links.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_dir.hpp"

namespace vornel::platform::posix {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "root's own";

// A sticky directory that every user may write, NODES, with a file of root's
// beside it, and the name NODES/PAGE.003 that the user nobody makes either a
// link to that file or a file of their own.
class SharedDirectory {
 public:
  SharedDirectory() {
    dir_.mkdir("NODES");
    fs::permissions(dir_.path() / "NODES", fs::perms::all | fs::perms::sticky_bit);
    dir_.write("target", std::string(kSecret));
    fs::permissions(dir_.path() / "target", fs::perms::owner_read | fs::perms::owner_write);
    if (const passwd* other = ::getpwnam("nobody")) nobody_ = other->pw_uid;
  }

  std::optional<uid_t> nobody() const { return nobody_; }
  std::string name() const { return (dir_.path() / "NODES/PAGE.003").string(); }
  std::string target() const { return dir_.read("target"); }

  void make_link() const {
    fs::remove(name());
    fs::create_symlink(dir_.path() / "target", name());
    EXPECT_EQ(::lchown(name().c_str(), *nobody_, static_cast<gid_t>(-1)), 0);
  }
  void make_file() const {
    fs::remove(name());
    dir_.write("NODES/PAGE.003", "");
    EXPECT_EQ(::chown(name().c_str(), *nobody_, static_cast<gid_t>(-1)), 0);
  }
  // The other user's move: a link becomes a file, a file a link.
  void swap() const { fs::is_symlink(name()) ? make_file() : make_link(); }

 private:
  testing::TempDir dir_;
  std::optional<uid_t> nobody_;
};

// Writes through what the rule opens at `name`; false when it opens nothing.
bool write_through(const SystemCalls& calls, const std::string& name) {
  const int fd =
      open_by_link_rule(calls, AT_FDCWD, name, O_WRONLY | O_CLOEXEC | O_NONBLOCK, false, 0);
  if (fd < 0) return false;
  EXPECT_EQ(::write(fd, "paged", 5), 5);
  ::close(fd);
  return true;
}

TEST(LinkRule, AnotherUsersLinkInASharedDirectoryIsNotFollowedEitherWay) {
  SharedDirectory shared;
  if (::geteuid() != 0 || !shared.nobody()) GTEST_SKIP() << "needs root and a user nobody";
  for (const bool descriptors : {true, false}) {
    SCOPED_TRACE(descriptors ? "descriptors of paths" : "names looked at again");
    SystemCalls calls;
    calls.path_descriptors = descriptors;
    shared.make_link();
    EXPECT_FALSE(write_through(calls, shared.name()));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(shared.target(), kSecret);
  }
}

// The other user swaps the name at every call of the program's that looks
// the name up, from the n-th on. Whatever the program then opens, it is
// never the file behind the link.
TEST(LinkRule, ALinkSwappedInWhileTheProgramLooksIsNeverFollowed) {
  SharedDirectory shared;
  if (::geteuid() != 0 || !shared.nobody()) GTEST_SKIP() << "needs root and a user nobody";
  for (const bool starts_as_link : {true, false}) {
    for (int swap_at = 1; swap_at <= 5; ++swap_at) {
      SCOPED_TRACE(std::string(starts_as_link ? "a link" : "a file") + ", swapped from look " +
                   std::to_string(swap_at));
      starts_as_link ? shared.make_link() : shared.make_file();
      SystemCalls calls;
      int looks = 0;
      const auto look = [&] {
        if (++looks >= swap_at) shared.swap();
      };
      calls.openat = [&, real = calls.openat](int dir, const char* path, int flags, mode_t mode) {
        if (std::string_view(path) == shared.name() || std::string_view(path) == "PAGE.003") {
          look();
        }
        return real(dir, path, flags, mode);
      };
      calls.fstatat = [&, real = calls.fstatat](int dir, const char* path, struct stat* st,
                                                int flags) {
        if (std::string_view(path) == shared.name()) look();
        return real(dir, path, st, flags);
      };

      write_through(calls, shared.name());

      EXPECT_EQ(shared.target(), kSecret);
    }
  }
}

}  // namespace
}  // namespace vornel::platform::posix
