// Page files shared with other runs and with the nodes' own software, end to end with real
// processes: runs that page one node at the same moment, a reader that polls the page file
// while it is replaced, locks that other programs hold, links in a directory that every
// user may write, and a FIFO that many runs write to at once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/host_conditions.hpp"
#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSender = "S";

std::string dialogue(std::string_view node, std::string_view message) {
  return std::string(kHead) + node_entry(node) + std::string(kInstructions) +
         message_entry(message);
}

std::string page_line(std::string_view sender, std::string_view message) {
  return std::string(sender) + " says: " + std::string(message) + "\r\n";
}

// The run ended normally, either with the page sent or with the given report after the
// dialogue.
::testing::AssertionResult sent_or_reported(const RunResult& result, std::string_view message,
                                            std::string_view error_text, bool& sent) {
  if (!result.exited || result.exit_status != status_told_by(result.out)) {
    return ::testing::AssertionFailure() << describe(result);
  }
  const std::string talk = dialogue("3", message);
  sent = result.out == talk + sent_report(" 3 ");
  const auto report = split_report(result.out, error_text);
  if (sent || (report && report->before == talk)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.out;
}

class SharedPageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write_config("NODES\\\r\n" + std::string(kSender) + "\r\n8\r\n");
    box_.make_dir("NODES");
  }

  // Puts a page in place in one step, as the node software's own writer might.
  void replace_page(std::string_view bytes) const {
    box_.write_file("NODES/PAGE.new", bytes);
    fs::rename(box_.path("NODES/PAGE.new"), box_.path("NODES/PAGE.003"));
  }

  Sandbox box_;
};

// Each run either sends its page or is refused because another holds the file; the file
// then holds the whole line of one run that sent, whether it existed before or not.
TEST_F(SharedPageFile, RunsPagingOneNodeAtOnceLeaveOneWholeLine) {
  const std::vector<std::string> messages = {"A", std::string(98, 'B'), std::string(98, 'C')};
  std::vector<std::string> inputs;
  for (const std::string& message : messages) inputs.push_back("3\r" + message + "\r");
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Every other round the runs meet at a page file that none of them finds, and each
    // creates it.
    if (round % 2 == 0) fs::remove(box_.path("NODES/PAGE.003"));
    const std::vector<RunResult> results = box_.run_together(inputs);

    std::set<std::string> sent_lines;
    for (std::size_t k = 0; k < results.size(); ++k) {
      bool sent = false;
      ASSERT_TRUE(sent_or_reported(results[k], messages[k], "Permission denied", sent));
      if (sent) sent_lines.insert(page_line(kSender, messages[k]));
    }
    const auto page = box_.read_file("NODES/PAGE.003");
    ASSERT_TRUE(page);
    ASSERT_TRUE(sent_lines.contains(*page)) << *page;
  }
}

TEST_F(SharedPageFile, AReaderFindsTheOldPageNothingOrTheNewLine) {
  const std::string older = page_line("Older", std::string(196, 'o'));  // 210 bytes
  const std::string newer = page_line(kSender, "hi");
  std::atomic<bool> done = false;
  std::set<std::string> torn;
  std::thread reader([&] {
    while (!done) {
      const auto seen = box_.read_file("NODES/PAGE.003");
      if (seen && !seen->empty() && *seen != older && *seen != newer) torn.insert(*seen);
    }
  });
  for (int round = 0; round < 150; ++round) {
    replace_page(older);
    const RunResult result = box_.run("3\rhi\r");
    EXPECT_EQ(result.out, dialogue("3", "hi") + sent_report(" 3 "));
  }
  done = true;
  reader.join();
  EXPECT_TRUE(torn.empty()) << torn.size() << " torn pages seen, such as: " << *torn.begin();
}

enum class LockKind { fcntl_record, open_file_description, flock };

struct LockCase {
  const char* name;
  LockKind kind;
  const char* file;  // the file that another program holds
};

std::ostream& operator<<(std::ostream& out, const LockCase& c) {
  return out << c.name;
}

// An exclusive lock of the given kind on the file, held through `fd`.
bool hold(LockKind kind, int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  switch (kind) {
    case LockKind::fcntl_record:
      return ::fcntl(fd, F_SETLK, &lock) == 0;
    case LockKind::open_file_description:
      return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    case LockKind::flock:
      return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  return false;
}

class HeldFile : public SharedPageFile, public ::testing::WithParamInterface<LockCase> {};

// The lock is this process's: to the program, another program's. The held file is left as
// it was.
TEST_P(HeldFile, IsPermissionDenied) {
  const LockCase& c = GetParam();
  const std::string older = "Older says: unread\r\n";
  box_.write_file("NODES/PAGE.003", older);
  const std::string config = *box_.read_file("oxvrnl.cfg");
  const Descriptor holder(::open(box_.path(c.file).c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_GE(holder.get(), 0) << std::strerror(errno);
  ASSERT_TRUE(hold(c.kind, holder.get())) << std::strerror(errno);

  const RunResult result = box_.run("3\rHi\r");

  const bool page = std::string_view(c.file) == "NODES/PAGE.003";
  const auto report = split_report(result.out, "Permission denied");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, page ? dialogue("3", "Hi") : "\r\n");
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), older);
  EXPECT_EQ(box_.read_file("oxvrnl.cfg"), config);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, HeldFile,
    ::testing::Values(LockCase{"page_fcntl", LockKind::fcntl_record, "NODES/PAGE.003"},
                      LockCase{"page_ofd", LockKind::open_file_description, "NODES/PAGE.003"},
                      LockCase{"page_flock", LockKind::flock, "NODES/PAGE.003"},
                      LockCase{"configuration_fcntl", LockKind::fcntl_record, "oxvrnl.cfg"},
                      LockCase{"configuration_ofd", LockKind::open_file_description, "oxvrnl.cfg"},
                      LockCase{"configuration_flock", LockKind::flock, "oxvrnl.cfg"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

struct LinkCase {
  const char* name;
  bool shared_directory;    // sticky and writable by every user
  bool directory_of_other;  // the directory belongs to the other user
  bool link_of_other;       // the link was made by the other user
  bool target_exists;
  bool followed;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) {
  return out << c.name;
}

class PageFileLink : public SharedPageFile, public ::testing::WithParamInterface<LinkCase> {};

// The program runs as root; the other user is nobody.
TEST_P(PageFileLink, IsFollowedOnlyWhereTheKernelRuleWould) {
  const LinkCase& c = GetParam();
  if (auto why = missing_root("to make a link of another user")) GTEST_SKIP() << *why;
  const std::optional<Account> other = nobody();
  if (!other) GTEST_SKIP() << "needs a user nobody";
  const fs::path nodes = box_.path("NODES");
  ASSERT_EQ(::chmod(nodes.c_str(), c.shared_directory ? 01777 : 0755), 0);
  if (c.directory_of_other) {
    ASSERT_EQ(::chown(nodes.c_str(), other->uid, other->gid), 0);
  }
  const fs::path target = box_.beside("target");
  const std::string older = "Older says: unread\r\n";
  if (c.target_exists) box_.write_file("../target", older);
  const fs::path link = box_.path("NODES/PAGE.003");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << std::strerror(errno);
  if (c.link_of_other) {
    ASSERT_EQ(::lchown(link.c_str(), other->uid, other->gid), 0);
  }

  const RunResult result = box_.run("3\rHi\r");

  if (c.followed) {
    EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
    EXPECT_EQ(box_.read_file("../target"), page_line(kSender, "Hi"));
  } else {
    const auto report = split_report(result.out, "Path/File access error");
    ASSERT_TRUE(report) << result.out;
    EXPECT_EQ(report->before, dialogue("3", "Hi"));
    EXPECT_EQ(box_.read_file("../target"),
              c.target_exists ? std::optional<std::string>(older) : std::nullopt);
  }
  EXPECT_TRUE(fs::is_symlink(link));
}

INSTANTIATE_TEST_SUITE_P(
    Links, PageFileLink,
    ::testing::Values(
        LinkCase{"others_link_in_shared_directory", true, false, true, true, false},
        LinkCase{"others_dangling_link_in_shared_directory", true, false, true, false, false},
        LinkCase{"own_link_in_shared_directory", true, false, false, true, true},
        LinkCase{"directory_owners_link_in_shared_directory", true, true, true, true, true},
        LinkCase{"own_dangling_link_in_shared_directory", true, false, false, false, false},
        LinkCase{"others_link_in_private_directory", false, false, true, true, true},
        LinkCase{"others_dangling_link_in_private_directory", false, false, true, false, true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Every line reaches the reader in one piece, whatever order the runs come in.
TEST_F(SharedPageFile, RunsWritingOneFifoAtOnceKeepTheirLinesWhole) {
  const fs::path fifo = box_.path("NODES/PAGE.003");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0) << std::strerror(errno);
  const Descriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(reader.get(), 0) << std::strerror(errno);
  std::vector<std::string> inputs;
  std::vector<std::string> lines;
  for (char letter = 'a'; letter < 'a' + 20; ++letter) {
    const std::string message(200, letter);
    inputs.push_back("3\r" + message + "\r");
    lines.push_back(page_line(kSender, message));
  }

  const std::vector<RunResult> results = box_.run_together(inputs);

  for (std::size_t k = 0; k < results.size(); ++k) {
    EXPECT_EQ(results[k].out, dialogue("3", lines[k].substr(8, 200)) + sent_report(" 3 "));
  }
  const std::string arrived = read_available(reader.get());
  std::vector<std::string> arrived_lines;
  for (std::size_t at = 0; at < arrived.size();) {
    const std::size_t end = arrived.find("\r\n", at);
    const std::size_t next = end == std::string::npos ? arrived.size() : end + 2;
    arrived_lines.push_back(arrived.substr(at, next - at));
    at = next;
  }
  std::sort(arrived_lines.begin(), arrived_lines.end());
  EXPECT_EQ(arrived_lines, lines);
}

}  // namespace
}  // namespace vornel_e2e
