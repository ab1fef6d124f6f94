// Faults of the real host under the page file, end to end: full and read-only disks, files
// the program may not touch, few descriptors, a FIFO and a disk that fails to close or to
// cut. A disk that fails to write, and the other faults of a single system call, are met in
// the unit tests through the host's table of system calls
// (tests/unit/platform/host_system_call_faults_test.cpp). Each run must end with status 0 and the
// program's own report (or the page sent), and leave the configuration as it was. Tests that mount
// file systems or run the program as another user need root and skip without it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/host_conditions.hpp"
#include "e2e/run_program.hpp"
#include "e2e/tmpfs_mount.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr std::string_view kSender = "The Sysop";
constexpr std::string_view kOlderPage = "Older says: unread\r\n";

// The transcript of paging a node with a message, up to the report or the sent line.
std::string dialogue(std::string_view node, std::string_view message) {
  return std::string(kHead) + node_entry(node) + std::string(kInstructions) +
         message_entry(message);
}

std::string page_line(std::string_view sender, std::string_view message) {
  return std::string(sender) + " says: " + std::string(message) + "\r\n";
}

std::size_t free_bytes(const fs::path& dir) {
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) return 0;
  return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
}

// Creates empty files in the directory until no inode is left; their names, sorted.
Names use_all_inodes(const fs::path& dir) {
  Names names;
  for (int i = 1; i <= 64; ++i) {
    const std::string name = "FILL" + std::to_string(i);
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
      break;
    }
    ::close(fd);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class HostFault : public ::testing::Test {
 protected:
  void SetUp() override { configure("NODES\\", kSender); }

  void configure(std::string_view page_dir, std::string_view sender) {
    config_ = std::string(page_dir) + "\r\n" + std::string(sender) + "\r\n8\r\n";
    box_.write_config(config_);
  }

  // Runs the program, which must end with status 0 and leave its configuration as it was.
  RunResult run(std::string_view input, const RunOptions& options = {}) {
    RunResult result = box_.run(input, options);
    EXPECT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
        << describe(result);
    EXPECT_EQ(box_.read_file("oxvrnl.cfg"), config_);
    return result;
  }

  // Nothing when the program can be run as user nobody, who is then in `options`, with the
  // sandbox open to others; otherwise why not.
  std::optional<std::string> run_as_nobody(RunOptions& options) {
    if (auto why = missing_root("to run the program as user nobody")) return why;
    const std::optional<Account> account = nobody();
    if (!account) return "needs a user nobody";
    box_.open_to_others();
    if (auto why = closed_to_others(VORNEL_BINARY)) return why;
    if (auto why = closed_to_others(box_.path())) return why;
    options.user = account;
    return std::nullopt;
  }

  // Options that preload the fault shim on the page file of node 3, failing as named
  // ("close", "cut", "full_until_cut"; empty for no fault), and reporting what the program
  // left open of the file as the kernel holds it.
  RunOptions with_shim(std::string_view failing) const {
    RunOptions options;
    options.preloadable = true;
    options.environment = {
        std::string("LD_PRELOAD=") + VORNEL_FAULT_SHIM,
        "VORNEL_SHIM_FILE=PAGE.003",
        "VORNEL_SHIM_FAIL=" + std::string(failing),
        "VORNEL_SHIM_LEFT_OPEN=" + box_.beside("left_open").string(),
        sanitizer_options_with_shim_first(),
    };
    return options;
  }

  // How many descriptors of the page file the program held when it ended, as the shim saw.
  std::string left_open() const {
    std::ifstream in(box_.beside("left_open"));
    std::string count;
    in >> count;
    return count.empty() ? "not reported" : count;
  }

  Sandbox box_;
  std::string config_;
};

// The output ends with a report of the given text, after the given transcript alone: the
// run reported once.
void expect_report(const RunResult& result, std::string_view error_text, std::string_view before) {
  const auto report = split_report(result.out, error_text);
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, before);
}

// A page that does not fit on the disk is not published: the older page stays whole, and
// nothing of the new one is left behind.
TEST_F(HostFault, FullDiskKeepsTheOlderPage) {
  if (auto why = missing_root("to mount a tmpfs")) GTEST_SKIP() << *why;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string sender(3 * page, 'S');
  configure("NODES\\", sender);
  box_.make_dir("NODES");
  TmpfsMount disk(box_.path("NODES"), "size=" + std::to_string(4 * page));
  if (disk.error()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
  box_.write_file("NODES/FILLER", std::string(2 * page, 'F'));
  box_.write_file("NODES/PAGE.003", kOlderPage);
  const std::size_t room = free_bytes(box_.path("NODES"));
  const std::string line = page_line(sender, "Hi");
  ASSERT_GT(room, 0u);
  ASSERT_LT(room, line.size());

  const RunResult result = run("3\rHi\r", with_shim(""));

  expect_report(result, "Disk full", dialogue("3", "Hi"));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), kOlderPage);
  EXPECT_EQ(box_.list("NODES"), (std::vector<std::string>{"FILLER", "PAGE.003"}));
  EXPECT_EQ(left_open(), "0");
  const int unmounted = disk.unmount();  // EBUSY while anything holds a file of it
  EXPECT_EQ(unmounted, 0) << std::strerror(unmounted);
}

// The new page is written beside the old one, which it replaces whole: a disk whose only
// room is the old page's cannot take the new one, and the old page stays for its node.
TEST_F(HostFault, DiskWithRoomOnlyForTheOldPageKeepsIt) {
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);

  const RunResult result = run("3\rHi\r", with_shim("full_until_cut"));

  expect_report(result, "Disk full", dialogue("3", "Hi"));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), kOlderPage);
  EXPECT_EQ(box_.list("NODES"), std::vector<std::string>{"PAGE.003"});
  EXPECT_EQ(left_open(), "0");
}

TEST_F(HostFault, NoFreeInodeIsTooManyFiles) {
  if (auto why = missing_root("to mount a tmpfs")) GTEST_SKIP() << *why;
  box_.make_dir("NODES");
  TmpfsMount disk(box_.path("NODES"), "nr_inodes=4");
  if (disk.error()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
  const Names fillers = use_all_inodes(box_.path("NODES"));
  ASSERT_FALSE(fillers.empty());

  const RunResult result = run("3\rHi\r");

  expect_report(result, "Too many files", dialogue("3", "Hi"));
  EXPECT_EQ(box_.list("NODES"), fillers);
}

struct ReadOnlyCase {
  const char* name;
  bool page_file_exists;
};

std::ostream& operator<<(std::ostream& out, const ReadOnlyCase& c) {
  return out << c.name;
}

class ReadOnlyMount : public HostFault, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyMount, IsPermissionDeniedAndChangesNothing) {
  if (auto why = missing_root("to mount a tmpfs")) GTEST_SKIP() << *why;
  box_.make_dir("NODES");
  TmpfsMount disk(box_.path("NODES"), "size=64k");
  if (disk.error()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
  if (GetParam().page_file_exists) box_.write_file("NODES/PAGE.003", kOlderPage);
  ASSERT_EQ(disk.remount_read_only(), 0);

  const RunResult result = run("3\rHi\r");

  expect_report(result, "Permission denied", dialogue("3", "Hi"));
  if (GetParam().page_file_exists) {
    EXPECT_EQ(box_.list("NODES"), Names{"PAGE.003"});
    EXPECT_EQ(box_.read_file("NODES/PAGE.003"), kOlderPage);
  } else {
    EXPECT_EQ(box_.list("NODES"), Names{});
  }
}

INSTANTIATE_TEST_SUITE_P(PageFile, ReadOnlyMount,
                         ::testing::Values(ReadOnlyCase{"new", false},
                                           ReadOnlyCase{"existing", true}),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& info) {
                           return std::string(info.param.name);
                         });

struct UserCase {
  const char* name;
  bool as_nobody;  // otherwise as root, who may write the file all the same
};

std::ostream& operator<<(std::ostream& out, const UserCase& c) {
  return out << c.name;
}

class ReadOnlyPageFile : public HostFault, public ::testing::WithParamInterface<UserCase> {};

// A file without write bits is read-only to the program whoever runs it.
TEST_P(ReadOnlyPageFile, IsPathFileAccessErrorAndStaysAsItWas) {
  RunOptions options;
  if (GetParam().as_nobody) {
    if (auto why = run_as_nobody(options)) GTEST_SKIP() << *why;
  } else if (auto why = missing_root("to see that root may not write it either")) {
    GTEST_SKIP() << *why;
  }
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);
  fs::permissions(box_.path("NODES/PAGE.003"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const RunResult result = run("3\rHi\r", options);

  expect_report(result, "Path/File access error", dialogue("3", "Hi"));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), kOlderPage);
  EXPECT_EQ(fs::status(box_.path("NODES/PAGE.003")).permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

INSTANTIATE_TEST_SUITE_P(Users, ReadOnlyPageFile,
                         ::testing::Values(UserCase{"root", false}, UserCase{"nobody", true}),
                         [](const ::testing::TestParamInfo<UserCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(HostFault, DirectoryInPlaceOfThePageFileIsPathFileAccessError) {
  box_.make_dir("NODES/PAGE.001");

  const RunResult result = run("1\rHi\r");

  expect_report(result, "Path/File access error", dialogue("1", "Hi"));
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.001"});
  EXPECT_TRUE(fs::is_directory(box_.path("NODES/PAGE.001")));
  EXPECT_EQ(box_.list("NODES/PAGE.001"), Names{});
}

// A file-size limit (ulimit -f) is no room, as on a full disk: the page
// file keeps what fit under the limit, and the program lives to say so. The
// transcript fits under it; the page line of a long sender's name does not.
TEST_F(HostFault, FileSizeLimitIsDiskFull) {
  const std::string sender(5000, 'S');
  configure("NODES\\", sender);
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);
  RunOptions options;
  options.file_size = 4096;

  const RunResult result = run("3\rHi\r", options);

  expect_report(result, "Disk full", dialogue("3", "Hi"));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), kOlderPage);
  EXPECT_EQ(box_.list("NODES"), std::vector<std::string>{"PAGE.003"});
}

TEST_F(HostFault, MissingPageDirectoryIsPathNotFound) {
  const RunResult result = run("3\rHi\r");

  expect_report(result, "Path not found", dialogue("3", "Hi"));
  EXPECT_EQ(box_.list(), Names{"oxvrnl.cfg"});
}

// Four to six descriptors: the standard handles and a few more, which the
// program's own pipe, the listing of a directory, the configuration and the
// page file share. Whichever open finds none left, the configuration's
// among them, it is "Too many files", never a missing file.
TEST_F(HostFault, FewOpenFilesSendThePageOrSayTooManyFiles) {
  if (VORNEL_SANITIZED) {
    GTEST_SKIP() << "the sanitizers' run-time library needs free descriptors of its own (a "
                    "pipe to probe memory), so a sanitized program fails with none left";
  }
  box_.make_dir("NODES");
  for (const int open_files : {4, 5, 6}) {
    SCOPED_TRACE(open_files);
    RunOptions options;
    options.open_files = open_files;

    const RunResult result = run("3\rHi\r", options);

    const std::string talk = dialogue("3", "Hi");
    if (result.out == talk + sent_report(" 3 ")) {
      EXPECT_EQ(box_.read_file("NODES/PAGE.003"), page_line(kSender, "Hi"));
      fs::remove(box_.path("NODES/PAGE.003"));
      continue;
    }
    const auto report = split_report(result.out, "Too many files");
    ASSERT_TRUE(report) << result.out;
    EXPECT_TRUE(talk.starts_with(report->before)) << report->before;
    EXPECT_EQ(box_.list("NODES"), Names{});
  }
}

TEST_F(HostFault, DirectoryThatCanBeEnteredButNotListedIsPassedAsNobody) {
  RunOptions options;
  if (auto why = run_as_nobody(options)) GTEST_SKIP() << *why;
  configure("OUTER\\NODES\\", kSender);
  box_.make_dir("OUTER/NODES");
  fs::permissions(box_.path("OUTER/NODES"), fs::perms::all);
  fs::permissions(box_.path("OUTER"),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

  const RunResult result = run("3\rHi\r", options);

  EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
  EXPECT_EQ(box_.list("OUTER/NODES"), Names{"PAGE.003"});
  EXPECT_EQ(box_.read_file("OUTER/NODES/PAGE.003"), page_line(kSender, "Hi"));
  struct stat st {};
  ASSERT_EQ(::stat(box_.path("OUTER/NODES/PAGE.003").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, options.user->uid);  // written by nobody, to whom OUTER is closed
}

TEST_F(HostFault, UnreadableConfigurationIsPathFileAccessErrorAsNobody) {
  RunOptions options;
  if (auto why = run_as_nobody(options)) GTEST_SKIP() << *why;
  box_.make_dir("NODES");
  fs::permissions(box_.path("oxvrnl.cfg"), fs::perms::none);

  const RunResult result = run("3\rHi\r", options);

  expect_report(result, "Path/File access error", "\r\n");
  EXPECT_EQ(box_.list("NODES"), Names{});
  EXPECT_EQ(fs::status(box_.path("oxvrnl.cfg")).permissions(), fs::perms::none);
}

// The reader is open before the program starts, so the program's open does not wait, and
// the line fits the FIFO's buffer.
TEST_F(HostFault, FifoAsThePageFileCarriesTheLineToItsReader) {
  box_.make_dir("NODES");
  ASSERT_EQ(::mkfifo(box_.path("NODES/PAGE.003").c_str(), 0666), 0) << std::strerror(errno);
  const Descriptor reader(
      ::open(box_.path("NODES/PAGE.003").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(reader.get(), 0) << std::strerror(errno);

  const RunResult result = run("3\rHi\r");

  EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
  EXPECT_EQ(read_available(reader.get()), page_line(kSender, "Hi"));
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.003"});
  EXPECT_TRUE(fs::is_fifo(box_.path("NODES/PAGE.003")));
}

// The cut comes first and fails: the old page stays whole, and nothing is written after it,
// neither by the close nor by the ending.
// A file system that cannot cut an open file (some network shares) still takes the page:
// publishing a page cuts nothing.
TEST_F(HostFault, AFileSystemThatCannotCutStillTakesThePage) {
  box_.make_dir("NODES");
  const std::string older = "Older says: a page that is longer than the new one\r\n";
  box_.write_file("NODES/PAGE.003", older);

  const RunResult result = run("3\rhi\r", with_shim("cut"));

  EXPECT_EQ(result.out, dialogue("3", "hi") + sent_report(" 3 "));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), page_line(kSender, "hi"));
  EXPECT_EQ(left_open(), "0");
}

struct IoErrorCase {
  const char* name;
  const char* failing;  // the call of the page file's descriptors that fails
  bool page_file_exists;
};

std::ostream& operator<<(std::ostream& out, const IoErrorCase& c) {
  return out << c.name;
}

class FailingDisk : public HostFault, public ::testing::WithParamInterface<IoErrorCase> {};

// A close that fails after it closed the descriptor, as when the data cannot be written
// back: the descriptor is gone and is never closed again, and the kernel's own list of the
// process's descriptors holds none of the file at the end. A new page file is closed once
// after its creation and again at the end; an existing one only at the end.
TEST_P(FailingDisk, IsDeviceIoErrorReportedOnce) {
  const IoErrorCase& c = GetParam();
  box_.make_dir("NODES");
  if (c.page_file_exists) box_.write_file("NODES/PAGE.003", kOlderPage);

  const RunResult result = run("3\rHi\r", with_shim(c.failing));

  expect_report(result, "Device I/O error", dialogue("3", "Hi"));
  EXPECT_EQ(box_.list("NODES"), Names{"PAGE.003"});
  EXPECT_EQ(left_open(), "0");
}

INSTANTIATE_TEST_SUITE_P(Calls, FailingDisk,
                         ::testing::Values(IoErrorCase{"close_new_file", "close", false},
                                           IoErrorCase{"close_existing_file", "close", true}),
                         [](const ::testing::TestParamInfo<IoErrorCase>& info) {
                           return std::string(info.param.name);
                         });

// The page published in place of an older one keeps the older one's mode and owner, and
// leaves nothing beside it.
TEST_F(HostFault, APublishedPageKeepsTheModeAndOwnerOfTheOlderOne) {
  if (auto why = missing_root("to give the page file to another user")) GTEST_SKIP() << *why;
  const std::optional<Account> other = nobody();
  if (!other) GTEST_SKIP() << "needs a user nobody";
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);
  const fs::path page = box_.path("NODES/PAGE.003");
  ASSERT_EQ(::chown(page.c_str(), other->uid, other->gid), 0);
  ASSERT_EQ(::chmod(page.c_str(), 0640), 0);

  const RunResult result = run("3\rHi\r");

  EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), page_line(kSender, "Hi"));
  struct stat st {};
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, other->uid);
  EXPECT_EQ(st.st_gid, other->gid);
  EXPECT_EQ(box_.list("NODES"), std::vector<std::string>{"PAGE.003"});
}

// A link as the page file, which the rule lets the run follow, stays a link: the page is
// published in its target's directory.
TEST_F(HostFault, APageFileLinkStaysALinkToTheNewPage) {
  box_.make_dir("NODES");
  box_.make_dir("ELSEWHERE");
  box_.write_file("ELSEWHERE/PAGE", kOlderPage);
  ASSERT_EQ(::symlink("../ELSEWHERE/PAGE", box_.path("NODES/PAGE.003").c_str()), 0);

  const RunResult result = run("3\rHi\r");

  EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
  EXPECT_TRUE(fs::is_symlink(box_.path("NODES/PAGE.003")));
  EXPECT_EQ(box_.read_file("ELSEWHERE/PAGE"), page_line(kSender, "Hi"));
  EXPECT_EQ(box_.list("NODES"), std::vector<std::string>{"PAGE.003"});
  EXPECT_EQ(box_.list("ELSEWHERE"), std::vector<std::string>{"PAGE"});
}

// A page file with a second name is written in place, so that both names show the new
// page.
TEST_F(HostFault, APageFileWithTwoNamesIsWrittenInPlace) {
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);
  ASSERT_EQ(::link(box_.path("NODES/PAGE.003").c_str(), box_.path("NODES/COPY").c_str()), 0);

  const RunResult result = run("3\rHi\r");

  EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), page_line(kSender, "Hi"));
  EXPECT_EQ(box_.read_file("NODES/COPY"), page_line(kSender, "Hi"));
}

struct InPlaceCase {
  const char* name;
  mode_t directory_mode;  // the page directory's, which belongs to root
};

std::ostream& operator<<(std::ostream& out, const InPlaceCase& c) {
  return out << c.name;
}

class PageFileInPlace : public HostFault, public ::testing::WithParamInterface<InPlaceCase> {};

// Where the page file may be written but not replaced, it is written in place: a directory
// that the run may not write, and a sticky one where only a file's owner may replace it.
TEST_P(PageFileInPlace, TakesThePageAsNobody) {
  RunOptions options;
  if (auto why = run_as_nobody(options)) GTEST_SKIP() << *why;
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);
  ASSERT_EQ(::chmod(box_.path("NODES/PAGE.003").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(box_.path("NODES").c_str(), GetParam().directory_mode), 0);

  const RunResult result = run("3\rHi\r", options);

  EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
  EXPECT_EQ(box_.read_file("NODES/PAGE.003"), page_line(kSender, "Hi"));
  EXPECT_EQ(box_.list("NODES"), std::vector<std::string>{"PAGE.003"});
}

INSTANTIATE_TEST_SUITE_P(Directories, PageFileInPlace,
                         ::testing::Values(InPlaceCase{"not_writable", 0555},
                                           InPlaceCase{"sticky", 01777}),
                         [](const ::testing::TestParamInfo<InPlaceCase>& info) {
                           return std::string(info.param.name);
                         });

struct LockErrorCase {
  const char* name;
  const char* failing;  // the shim's fault of the page file's flock
  const char* report;   // the error's text; empty when the page is sent
};

std::ostream& operator<<(std::ostream& out, const LockErrorCase& c) {
  return out << c.name;
}

class LockError : public HostFault, public ::testing::WithParamInterface<LockErrorCase> {};

// A lock that cannot be taken is told by its kind: held by another, refused; a file system
// that keeps no locks, written all the same; a call cut short by a signal, made once more;
// a file gone stale on a network share, looked up again and then made anew; any other
// failure, refused. A refused page leaves the older one whole.
TEST_P(LockError, IsToldByItsKind) {
  const LockErrorCase& c = GetParam();
  box_.make_dir("NODES");
  box_.write_file("NODES/PAGE.003", kOlderPage);

  const RunResult result = run("3\rHi\r", with_shim(c.failing));

  if (*c.report) {
    expect_report(result, c.report, dialogue("3", "Hi"));
    EXPECT_EQ(box_.read_file("NODES/PAGE.003"), kOlderPage);
  } else {
    EXPECT_EQ(result.out, dialogue("3", "Hi") + sent_report(" 3 "));
    EXPECT_EQ(box_.read_file("NODES/PAGE.003"), page_line(kSender, "Hi"));
  }
  EXPECT_EQ(left_open(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockError,
    ::testing::Values(LockErrorCase{"held", "flock_EWOULDBLOCK", "Permission denied"},
                      LockErrorCase{"no_locks_kept", "flock_ENOLCK", ""},
                      LockErrorCase{"interrupted_once", "flock_EINTR_once", ""},
                      LockErrorCase{"interrupted_twice", "flock_EINTR", "Path/File access error"},
                      LockErrorCase{"stale", "flock_ESTALE", ""},
                      LockErrorCase{"disk_failure", "flock_EIO", "Device I/O error"}),
    [](const ::testing::TestParamInfo<LockErrorCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace vornel_e2e
