// A run as root against another user who keeps swapping the page file's name between a file of
// their own and a link to a file that only root may write, end to end with real processes. In
// a sticky directory that every user may write, the program follows such a link only when it
// is its own user's or the directory owner's, so the link must be refused whenever the run
// meets it. The run must judge and open the same thing: were it to look at the name twice (its
// status, then an open that follows links) a swap between the two looks would have root write
// the linked file. A preloaded library slows every call that looks at or opens the page file,
// so that many swaps land between any two of the program's calls; whichever way the program
// puts its page in place, the linked file must stay as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "e2e/host_conditions.hpp"
#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;

// Enough runs to meet a swap between two looks many times over: a run that looked at the name
// twice changed the linked file in about one run in ten.
constexpr int kRuns = 120;
constexpr const char* kDelayUs = "3000";
constexpr std::string_view kTargetBytes = "Root's own file, which no page may replace\n";
constexpr mode_t kTargetMode = 0600;

// Another user's process that renames a file of its own over the page file's name, then a link
// to the target, again and again until it is ended. Each swap is one rename, so the name always
// stands for one of the two.
class Swapper {
 public:
  Swapper(const Account& user, const fs::path& dir, const fs::path& target)
      : own_((dir / "OWN.tmp").string()),
        link_((dir / "LINK.tmp").string()),
        page_((dir / "PAGE.003").string()),
        target_(target.string()) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      swap_until_ended(user, ready[1]);
    }
    ::close(ready[1]);
    // One byte once the first two swaps are made; none, only the end of the pipe, when the
    // process could not make them and ended.
    char byte = 0;
    started_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }

  ~Swapper() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

  bool started() const { return started_; }
  // Whether the process is still swapping; one that has ended is reaped here.
  bool running() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;
    return pid_ > 0;
  }

 private:
  // In the child: only calls that are safe after a fork. A rename that fails (the name taken
  // by a file of root's) is tried again in the next round.
  [[noreturn]] void swap_until_ended(const Account& user, int ready) const {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
      ::_exit(126);
    }
    for (bool told = false;;) {
      const int fd = ::open(own_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
      const bool own_swapped = ::rename(own_.c_str(), page_.c_str()) == 0;
      ::symlink(target_.c_str(), link_.c_str());  // left from a failed rename, or made now
      const bool link_swapped = ::rename(link_.c_str(), page_.c_str()) == 0;
      if (!told) {
        if (!own_swapped || !link_swapped || ::write(ready, "s", 1) != 1) ::_exit(1);
        ::close(ready);
        told = true;
      }
    }
  }

  std::string own_;
  std::string link_;
  std::string page_;
  std::string target_;
  pid_t pid_ = -1;
  bool started_ = false;
};

void make_target(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kTargetMode);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::write(fd, kTargetBytes.data(), kTargetBytes.size()),
            static_cast<ssize_t>(kTargetBytes.size()));
  EXPECT_EQ(::fchmod(fd, kTargetMode), 0);  // whatever the umask
  ::close(fd);
}

// Bytes with their line ends shown, for a failure message on one line.
std::string shown(std::string_view bytes) {
  std::string text = "\"";
  for (const char c : bytes) text += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return text + '"';
}

// Nothing while the target is still root's regular file with its mode and bytes; otherwise what
// it has become, for the failure message.
std::optional<std::string> changed_target(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::string("gone: ") + std::strerror(errno);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (S_ISREG(st.st_mode) && (st.st_mode & 07777) == kTargetMode && st.st_uid == 0 &&
      bytes == kTargetBytes) {
    return std::nullopt;
  }
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return std::string("mode ") + mode + ", owner " + std::to_string(st.st_uid) + ", bytes " +
         shown(bytes);
}

// A page that a run put in place of the name by a rename of its own is root's, which the other
// user may not replace in a sticky directory: it is taken away so that the swaps go on.
void remove_roots_page(const fs::path& page) {
  struct stat st {};
  if (::lstat(page.c_str(), &st) == 0 && st.st_uid == 0) ::unlink(page.c_str());
}

RunOptions with_slow_calls() {
  RunOptions options;
  options.preloadable = true;
  options.environment = {
      std::string("LD_PRELOAD=") + VORNEL_SLOW_CALLS_SHIM,
      "VORNEL_SHIM_FILE=PAGE.003",
      std::string("VORNEL_SHIM_DELAY_US=") + kDelayUs,
      sanitizer_options_with_shim_first(),
  };
  return options;
}

TEST(SwappedPageFileLink, NeverHasARootRunWriteTheLinkedFile) {
  if (auto why = missing_root("to run another user who swaps the page file")) {
    GTEST_SKIP() << *why;
  }
  const std::optional<Account> other = nobody();
  if (!other) GTEST_SKIP() << "needs a user nobody";
  Sandbox box;
  box.write_config("NODES\\\r\nS\r\n8\r\n");
  box.make_dir("NODES");
  box.open_to_others();
  if (auto why = closed_to_others(box.path("NODES"))) GTEST_SKIP() << *why;
  const fs::path nodes = box.path("NODES");
  ASSERT_EQ(::chmod(nodes.c_str(), 01777), 0) << std::strerror(errno);
  const fs::path target = box.beside("target");
  make_target(target);
  ASSERT_EQ(changed_target(target), std::nullopt);

  Swapper swapper(*other, nodes, target);
  ASSERT_TRUE(swapper.started()) << "user nobody could not swap the page file";
  const RunOptions options = with_slow_calls();
  int written = 0;
  int sent = 0;
  int reported = 0;
  std::string first_change;
  for (int run = 0; run < kRuns; ++run) {
    const RunResult result = box.run("3\rHi\r", options);

    ASSERT_TRUE(result.exited) << "run " << run << ": " << describe(result);
    if (result.out.ends_with(sent_report(" 3 "))) ++sent;
    if (ends_with_any_report(result.out)) ++reported;
    if (const auto change = changed_target(target)) {
      if (written++ == 0) first_change = *change;
      make_target(target);
    }
    remove_roots_page(nodes / "PAGE.003");
  }

  EXPECT_TRUE(swapper.running()) << "the swaps stopped before the runs did";
  EXPECT_EQ(written, 0) << written << " of " << kRuns << " runs changed the linked file, first to "
                        << first_change << "; " << sent << " runs sent the page and " << reported
                        << " reported an error";
}

}  // namespace
}  // namespace vornel_e2e
