// Faults of the host's system calls under a paging, met through the table of
// calls of the POSIX DOS that the sim's disk is: a disk that fails to write,
// an interrupted call, no room left, no descriptor left. Each paging ends
// with the report of its error, or with the page sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/paging_run.hpp"

namespace vornel::platform::posix {
namespace {

using testing::kSentReport;
using testing::kTranscriptToMessage;
using testing::report;

constexpr std::string_view kOlderPage = "Older says: unread\r\n";
constexpr std::string_view kPage = "The Sysop says: Hello\r\n";

using Write = std::function<ssize_t(int fd, const void* bytes, size_t count, off_t at)>;

// A paging of node 3 whose host calls a test may replace, knowing which
// descriptors are the page file's: those of the file and of the new file
// that is to replace it.
struct FaultyHost {
  FaultyHost() {
    calls().openat = [this, real = calls().openat](int dir, const char* path, int flags,
                                                   mode_t mode) {
      const int fd = real(dir, path, flags, mode);
      if (fd >= 0 && (is_page_file(path) || is_replacement(path))) page_file_.insert(fd);
      return fd;
    };
    calls().close = [this, real = calls().close](int fd) {
      page_file_.erase(fd);
      return real(fd);
    };
  }

  SystemCalls& calls() { return paging.sim.sim.calls; }
  static bool is_page_file(std::string_view path) { return is_or_ends(path, "NODES/PAGE.003"); }
  static bool is_page_directory(std::string_view path) { return is_or_ends(path, "NODES"); }
  // Whether `path` is `name`, or ends with a separator and `name`.
  static bool is_or_ends(std::string_view path, std::string_view name) {
    return path == name || (path.ends_with(name) && path.size() > name.size() &&
                            path[path.size() - name.size() - 1] == '/');
  }
  static bool is_replacement(std::string_view name) { return name.starts_with(".PAGE.003."); }

  // What the page directory holds but the page file.
  std::vector<std::string> others_in_page_directory() {
    std::vector<std::string> others;
    for (const auto& entry :
         std::filesystem::directory_iterator(paging.sim.dir.path() / "WORK/NODES")) {
      if (entry.path().filename() != "PAGE.003") others.push_back(entry.path().filename());
    }
    return others;
  }

  // The writes to the page file go to `write`; those to other files to the host.
  void write_page_file_by(Write write) {
    calls().pwrite = [this, write, real = calls().pwrite](int fd, const void* bytes, size_t count,
                                                          off_t at) {
      return page_file_.contains(fd) ? write(fd, bytes, count, at) : real(fd, bytes, count, at);
    };
  }

  void expect_ending(std::string_view shown) {
    EXPECT_EQ(paging.run(), std::string(kTranscriptToMessage) + std::string(shown));
    EXPECT_TRUE(page_file_.empty()) << "a descriptor of the page file was left open";
  }

  testing::PagingRun paging;
  std::set<int> page_file_;  // the page file's open descriptors
};

ssize_t fails(int error) {
  errno = error;
  return -1;
}

struct FailingWrite {
  const char* name;
  bool page_file_exists;
  bool midway;  // the first write at the file's start writes half its bytes first
  const char* left;
};

std::ostream& operator<<(std::ostream& out, const FailingWrite& c) {
  return out << c.name;
}

class FailingPageWrite : public ::testing::TestWithParam<FailingWrite> {};

// A disk that fails to write (EIO) is a general failure: the report comes
// once, at the close that writes the page line out, the files are closed,
// and an older page stays whole.
TEST_P(FailingPageWrite, IsDeviceIoErrorReportedOnce) {
  const FailingWrite& c = GetParam();
  FaultyHost host;
  if (c.page_file_exists) host.paging.sim.file("NODES/PAGE.003", std::string(kOlderPage));
  host.write_page_file_by(
      [&c, real = host.calls().pwrite](int fd, const void* bytes, size_t count, off_t at) {
        if (c.midway && count > 1 && at == 0) return real(fd, bytes, count / 2, at);
        return fails(EIO);
      });

  host.expect_ending(report("Device I/O error", "01F4"));
  EXPECT_EQ(host.paging.page_file(), c.left);
  EXPECT_EQ(host.paging.page_file_exists(), c.page_file_exists);
  EXPECT_EQ(host.others_in_page_directory(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FailingPageWrite,
    ::testing::Values(FailingWrite{"new_file", false, false, ""},
                      FailingWrite{"existing_file", true, false, kOlderPage.data()},
                      FailingWrite{"midway_new_file", false, true, ""},
                      FailingWrite{"midway_existing_file", true, true, kOlderPage.data()}),
    [](const auto& info) { return std::string(info.param.name); });

// No room on the disk, in the quota or under the file-size limit ends the
// write short, which is how DOS tells a full disk; the older page stays.
TEST(HostSystemCallFaults, NoRoomLeftIsDiskFullKeepingTheOlderPage) {
  for (const int error : {ENOSPC, EDQUOT, EFBIG}) {
    SCOPED_TRACE(error);
    FaultyHost host;
    host.paging.sim.file("NODES/PAGE.003", std::string(kOlderPage));
    host.write_page_file_by(
        [error, real = host.calls().pwrite](int fd, const void* bytes, size_t, off_t at) {
          return at < 10 ? real(fd, bytes, 10, at) : fails(error);
        });

    host.expect_ending(report("Disk full", "01F4"));
    EXPECT_EQ(host.paging.page_file(), kOlderPage);
    EXPECT_EQ(host.others_in_page_directory(), std::vector<std::string>{});
  }
}

// A write that takes fewer bytes than it was given is carried on from there.
TEST(HostSystemCallFaults, AShortWriteIsCarriedOn) {
  FaultyHost host;
  host.write_page_file_by(
      [real = host.calls().pwrite](int fd, const void* bytes, size_t count, off_t at) {
        return real(fd, bytes, std::min<size_t>(count, 4), at);
      });

  host.expect_ending(kSentReport);
  EXPECT_EQ(host.paging.page_file(), kPage);
}

// A read or write that a signal interrupts before it moved a byte is made
// again: the paging goes through as if nothing came between.
TEST(HostSystemCallFaults, AnInterruptedReadOrWriteIsMadeAgain) {
  FaultyHost host;
  int interrupted = 0;
  bool interrupt_next = true;
  const auto interrupting = [&](auto real) {
    return [&, real](int fd, auto bytes, size_t count, off_t at) -> ssize_t {
      if (std::exchange(interrupt_next, !interrupt_next)) {
        ++interrupted;
        return fails(EINTR);
      }
      return real(fd, bytes, count, at);
    };
  };
  host.calls().pread = interrupting(host.calls().pread);
  host.calls().pwrite = interrupting(host.calls().pwrite);

  host.expect_ending(kSentReport);
  EXPECT_EQ(host.paging.page_file(), kPage);
  EXPECT_GE(interrupted, 2);  // the configuration's read and the page file's write
}

struct NoDescriptor {
  const char* name;
  int error;
  bool page_file_exists;
  bool at_listing;  // the listing of the page directory fails, not the open of the file
};

std::ostream& operator<<(std::ostream& out, const NoDescriptor& c) {
  return out << c.name;
}

class NoDescriptorLeft : public ::testing::TestWithParam<NoDescriptor> {};

// No descriptor left for the page file, in the process or in the system, is
// "Too many files", whether the file exists or is to be created, and
// whether the open or the listing that looks for the file finds none; the
// older page stays.
TEST_P(NoDescriptorLeft, IsTooManyFiles) {
  const NoDescriptor& c = GetParam();
  FaultyHost host;
  if (c.page_file_exists) host.paging.sim.file("NODES/PAGE.003", std::string(kOlderPage));
  if (c.at_listing) {
    host.calls().opendirat = [&c, real = host.calls().opendirat](int dir,
                                                                 const char* path) -> DIR* {
      if (!FaultyHost::is_page_directory(path)) return real(dir, path);
      errno = c.error;
      return nullptr;
    };
  } else {
    host.calls().openat = [&c, real = host.calls().openat](int dir, const char* path, int flags,
                                                           mode_t mode) {
      return FaultyHost::is_page_file(path) || FaultyHost::is_replacement(path)
                 ? static_cast<int>(fails(c.error))
                 : real(dir, path, flags, mode);
    };
  }

  host.expect_ending(report("Too many files", "01B8"));
  EXPECT_EQ(host.paging.page_file_exists(), c.page_file_exists);
  if (c.page_file_exists) {
    EXPECT_EQ(host.paging.page_file(), kOlderPage);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opens, NoDescriptorLeft,
    ::testing::Values(NoDescriptor{"process_existing_file", EMFILE, true, false},
                      NoDescriptor{"process_new_file", EMFILE, false, false},
                      NoDescriptor{"system_existing_file", ENFILE, true, false},
                      NoDescriptor{"system_new_file", ENFILE, false, false},
                      NoDescriptor{"listing_new_file", EMFILE, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A listing of the page directory that fails midway (EIO from readdir)
// cannot tell that the page file is missing: the open is refused, and no
// page file is made beside one the listing did not reach.
TEST(HostSystemCallFaults, AFailedListingIsNoMissingFile) {
  FaultyHost host;
  DIR* page_directory = nullptr;
  host.calls().opendirat = [&page_directory, real = host.calls().opendirat](int from,
                                                                            const char* path) {
    DIR* dir = real(from, path);
    if (FaultyHost::is_page_directory(path)) page_directory = dir;
    return dir;
  };
  host.calls().readdir = [&page_directory, real = host.calls().readdir](DIR* dir) -> dirent* {
    if (dir != page_directory) return real(dir);
    errno = EIO;
    return nullptr;
  };

  host.expect_ending(report("Path/File access error", "01B8"));
  EXPECT_FALSE(host.paging.page_file_exists());
}

struct LockFailure {
  const char* name;
  int error;
  bool at_flock;       // the flock fails, else the record lock
  bool every_time;     // every call fails, else only the first
  const char* report;  // none: the page is sent all the same
};

std::ostream& operator<<(std::ostream& out, const LockFailure& c) {
  return out << c.name;
}

class FailingLock : public ::testing::TestWithParam<LockFailure> {};

// A lock of the page file that another holds is "Permission denied"; one
// that the file system does not keep is passed over and the page goes out;
// one that fails for another reason writes nothing and is reported, the
// older page left whole. A call that a signal cuts short is made once more.
TEST_P(FailingLock, OnTheSharedFileTellsItsKind) {
  const LockFailure& c = GetParam();
  FaultyHost host;
  host.paging.sim.file("NODES/PAGE.003", std::string(kOlderPage));
  bool failed = false;
  const auto failing = [&c, &failed, &host](int fd) {
    if (!host.page_file_.contains(fd) || (failed && !c.every_time)) return false;
    failed = true;
    errno = c.error;
    return true;
  };
  if (c.at_flock) {
    host.calls().flock = [failing, real = host.calls().flock](int fd, int operation) {
      return (operation & LOCK_UN) == 0 && failing(fd) ? -1 : real(fd, operation);
    };
  } else {
    host.calls().fcntl_lock = [failing, real = host.calls().fcntl_lock](int fd, int command,
                                                                        struct flock* lock) {
      return lock->l_type == F_WRLCK && failing(fd) ? -1 : real(fd, command, lock);
    };
  }

  if (c.report) {
    host.expect_ending(report(c.report, "01B8"));
    EXPECT_EQ(host.paging.page_file(), kOlderPage);
  } else {
    host.expect_ending(kSentReport);
    EXPECT_EQ(host.paging.page_file(), kPage);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locks, FailingLock,
    ::testing::Values(LockFailure{"flock_held", EWOULDBLOCK, true, true, "Permission denied"},
                      LockFailure{"record_held", EAGAIN, false, true, "Permission denied"},
                      LockFailure{"flock_not_kept", EOPNOTSUPP, true, true, nullptr},
                      LockFailure{"record_not_kept", ENOLCK, false, true, nullptr},
                      LockFailure{"record_not_known", EINVAL, false, true, nullptr},
                      LockFailure{"flock_no_call", ENOSYS, true, true, nullptr},
                      LockFailure{"flock_interrupted_once", EINTR, true, false, nullptr},
                      LockFailure{"record_interrupted_twice", EINTR, false, true,
                                  "Path/File access error"},
                      // Gone from a network share: looked up again, then made anew.
                      LockFailure{"flock_stale", ESTALE, true, true, nullptr},
                      LockFailure{"record_disk_failure", EIO, false, true, "Device I/O error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornel::platform::posix
