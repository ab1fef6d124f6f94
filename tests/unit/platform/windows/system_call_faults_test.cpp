// Faults of the Win32 calls under a paging, met through the table of calls
// of the Windows host's files that the sim's disk is: no room left, a
// failing disk, no handle left, a listing cut short. Each paging ends with
// the report of its error.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/dos_run.hpp"
#include "support/paging_run.hpp"

namespace vornel::platform::windows {
namespace {

using testing::kTranscriptToMessage;
using testing::report;

constexpr std::string_view kOlderPage = "Older says: unread\r\n";
constexpr std::string_view kPage = "The Sysop says: Hello\r\n";

using PageWrite =
    std::function<BOOL(HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at)>;

BOOL fails(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

// A paging of node 3 whose Win32 calls a test may replace, knowing which
// handles are the page file's: those of the file and of the new file that is
// to replace it.
struct FaultyHost {
  FaultyHost() {
    calls().create_file = [this, real = calls().create_file](
                              LPCWSTR path, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                              HANDLE template_file) {
      const HANDLE handle = real(path, access, share, security, disposition, flags, template_file);
      if (handle != INVALID_HANDLE_VALUE && (is_page_file(path) || is_replacement(path))) {
        page_file_.insert(handle);
      }
      return handle;
    };
    calls().close_handle = [this, real = calls().close_handle](HANDLE handle) {
      page_file_.erase(handle);
      return real(handle);
    };
  }

  SystemCalls& calls() { return paging.sim.sim.calls; }
  static bool is_page_file(std::wstring_view path) { return path.ends_with(L"\\NODES\\PAGE.003"); }
  static bool is_replacement(std::wstring_view path) {
    return path.find(L"\\NODES\\.PAGE.003.") != std::wstring_view::npos;
  }
  static bool is_page_directory(std::wstring_view pattern) {
    return pattern.ends_with(L"\\NODES\\*");
  }

  // The writes to the page file go to `write`; those to other files to the host.
  void write_page_file_by(PageWrite write) {
    calls().write_file = [this, write, real = calls().write_file](HANDLE handle, LPCVOID bytes,
                                                                  DWORD count, LPDWORD done,
                                                                  LPOVERLAPPED at) {
      return page_file_.contains(handle) ? write(handle, bytes, count, done, at)
                                         : real(handle, bytes, count, done, at);
    };
  }

  // What the page directory holds but the page file.
  std::vector<std::string> others_in_page_directory() const {
    std::vector<std::string> others;
    for (const auto& entry :
         std::filesystem::directory_iterator(paging.sim.dir.path() / "WORK/NODES")) {
      if (entry.path().filename() != "PAGE.003") others.push_back(entry.path().filename().string());
    }
    return others;
  }

  void expect_ending(std::string_view shown) {
    EXPECT_EQ(paging.run(), std::string(kTranscriptToMessage) + std::string(shown));
    EXPECT_TRUE(page_file_.empty()) << "a handle of the page file was left open";
  }

  testing::PagingRun paging;
  std::set<HANDLE> page_file_;  // the page file's open handles
};

// No room left on the disk ends the write short, which is how DOS tells a
// full disk; the older page stays.
TEST(WinSystemCallFaults, NoRoomLeftIsDiskFullKeepingTheOlderPage) {
  for (const DWORD error : {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}) {
    SCOPED_TRACE(error);
    FaultyHost host;
    host.paging.sim.file("NODES/PAGE.003", std::string(kOlderPage));
    host.write_page_file_by([error, real = host.calls().write_file](HANDLE handle, LPCVOID bytes,
                                                                    DWORD count, LPDWORD done,
                                                                    LPOVERLAPPED at) {
      if (at->Offset >= 10) {
        *done = 0;
        return fails(error);
      }
      return real(handle, bytes, std::min<DWORD>(count, 10 - at->Offset), done, at);
    });

    host.expect_ending(report("Disk full", "01F4"));
    EXPECT_EQ(host.paging.page_file(), kOlderPage);
    EXPECT_EQ(host.others_in_page_directory(), std::vector<std::string>{});
  }
}

// A disk that fails to write is a general failure, reported once at the
// close that writes the page line out; no page is left of it.
TEST(WinSystemCallFaults, AFailingDiskIsDeviceIoError) {
  for (const DWORD error : {ERROR_CRC, ERROR_WRITE_FAULT, ERROR_GEN_FAILURE, ERROR_IO_DEVICE}) {
    SCOPED_TRACE(error);
    FaultyHost host;
    host.write_page_file_by([error](HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
      *done = 0;
      return fails(error);
    });

    host.expect_ending(report("Device I/O error", "01F4"));
    EXPECT_FALSE(host.paging.page_file_exists());
    EXPECT_EQ(host.others_in_page_directory(), std::vector<std::string>{});
  }
}

struct NoHandle {
  const char* name;
  bool page_file_exists;
  bool at_listing;  // the listing of the page directory fails, not the open of the file
};

std::ostream& operator<<(std::ostream& out, const NoHandle& c) {
  return out << c.name;
}

class NoHandleLeft : public ::testing::TestWithParam<NoHandle> {};

// No handle left for the page file is "Too many files", whether the file
// exists or is to be created, and whether the open or the listing that
// looks for the file finds none; the older page stays.
TEST_P(NoHandleLeft, IsTooManyFiles) {
  const NoHandle& c = GetParam();
  FaultyHost host;
  if (c.page_file_exists) host.paging.sim.file("NODES/PAGE.003", std::string(kOlderPage));
  if (c.at_listing) {
    host.calls().find_first_file_ex = [real = host.calls().find_first_file_ex](
                                          LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                          FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
      if (!FaultyHost::is_page_directory(pattern)) {
        return real(pattern, level, data, search, filter, flags);
      }
      ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return INVALID_HANDLE_VALUE;
    };
  } else {
    host.calls().create_file = [real = host.calls().create_file](
                                   LPCWSTR path, DWORD access, DWORD share,
                                   LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                   HANDLE template_file) {
      if (!FaultyHost::is_page_file(path) && !FaultyHost::is_replacement(path)) {
        return real(path, access, share, security, disposition, flags, template_file);
      }
      ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
      return INVALID_HANDLE_VALUE;
    };
  }

  host.expect_ending(report("Too many files", "01B8"));
  EXPECT_EQ(host.paging.page_file_exists(), c.page_file_exists);
  if (c.page_file_exists) {
    EXPECT_EQ(host.paging.page_file(), kOlderPage);
  }
}

INSTANTIATE_TEST_SUITE_P(Opens, NoHandleLeft,
                         ::testing::Values(NoHandle{"existing_file", true, false},
                                           NoHandle{"new_file", false, false},
                                           NoHandle{"listing_new_file", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A listing of the page directory that fails midway cannot tell that the
// page file is missing: the open is refused, and no page file is made beside
// one the listing did not reach.
TEST(WinSystemCallFaults, AFailedListingIsNoMissingFile) {
  FaultyHost host;
  HANDLE page_directory = INVALID_HANDLE_VALUE;
  host.calls().find_first_file_ex = [&page_directory, real = host.calls().find_first_file_ex](
                                        LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                        FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
    const HANDLE found = real(pattern, level, data, search, filter, flags);
    if (FaultyHost::is_page_directory(pattern)) page_directory = found;
    return found;
  };
  host.calls().find_next_file = [&page_directory, real = host.calls().find_next_file](
                                    HANDLE search, LPWIN32_FIND_DATAW data) {
    return search == page_directory ? fails(ERROR_IO_DEVICE) : real(search, data);
  };

  host.expect_ending(report("Path/File access error", "01B8"));
  EXPECT_FALSE(host.paging.page_file_exists());
}

// A disk that fails to read is a hardware condition: the critical-error
// interrupt hears of a general failure of a disk, and the read is refused.
TEST(WinSystemCallFaults, AFailingReadComesToTheCriticalErrorHandler) {
  testing::TempDir dir;
  dir.write("page.001", "unread");
  WindowsDosRun run(dir.path(), dir.path());
  std::optional<CriticalCondition> heard;
  run.machine.set_vector(vector_number::critical_error,
                         {{}, [&](const InterruptCall& call) { heard = call.condition; }});
  run.calls.read_file = [](HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
    *done = 0;
    return fails(ERROR_CRC);
  };
  const auto handle = run.dos.open({"C:\\PAGE.001"}, Access::read);
  ASSERT_TRUE(handle.ok());
  std::array<std::uint8_t, 8> into{};
  EXPECT_EQ(run.dos.read(handle.value, into).error, dos_error::access_denied);
  EXPECT_EQ(run.dos.extended_error(), 0x13 + critical::general_failure);
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->code, critical::general_failure);
  EXPECT_TRUE(heard->disk);
}

}  // namespace
}  // namespace vornel::platform::windows
