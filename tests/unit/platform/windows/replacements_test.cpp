// A page written through the DOS on the Windows host reaches the other
// programs whole: its name shows the older page, or none, until the close
// and the new page after it, never an empty one; a new file that cannot take
// the name is written in place, and a write that fails leaves the older page.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/dos_run.hpp"
#include "support/sim_program.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::windows {
namespace {

using testing::SimProgram;

constexpr std::string_view kOlder = "Older says: a page longer than the new one\r\n";
constexpr std::string_view kNewer = "Sysop says: Hi\r\n";
constexpr const char* kPage = "C:\\WORK\\PAGE.003";

// How the new page takes the name at the close.
enum class Taken {
  by_rename,   // the new file is renamed over it
  in_place,    // its bytes are copied into the file of that name
  either,      // by a rename where the volume renames over a file still open, else in place
  not_at_all,  // the name keeps what it had
};

struct Case {
  const char* name;
  bool older_page;     // an older page is there at the start
  DWORD rename_fails;  // every rename of the new file fails so; 0 for none
  DWORD write_fails;   // every write of the new file fails so; 0 for none
  Taken taken;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

BOOL fails(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

bool is_rename(FILE_INFO_BY_HANDLE_CLASS kind) {
  // The class by which Windows 10 renames with POSIX semantics, which the
  // headers do not name.
  return kind == FileRenameInfo || kind == static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
}

// The page file of a program over a host directory, with the new files that
// are to replace it failing as a case says.
struct Paging {
  explicit Paging(const Case& c) {
    SystemCalls& calls = p.sim.calls;
    calls.create_file = [this, real = calls.create_file](
                            LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                            DWORD disposition, DWORD flags, HANDLE template_file) {
      const HANDLE handle = real(path, access, share, security, disposition, flags, template_file);
      if (handle != INVALID_HANDLE_VALUE &&
          std::filesystem::path(path).filename().wstring().starts_with(L".PAGE.003.")) {
        new_files.insert(handle);
      }
      return handle;
    };
    calls.close_handle = [this, real = calls.close_handle](HANDLE handle) {
      new_files.erase(handle);
      return real(handle);
    };
    if (c.write_fails) {
      calls.write_file = [this, error = c.write_fails, real = calls.write_file](
                             HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD done,
                             LPOVERLAPPED at) {
        if (!new_files.contains(handle)) return real(handle, bytes, count, done, at);
        *done = 0;
        return fails(error);
      };
    }
    calls.set_file_information_by_handle =
        [this, error = c.rename_fails, real = calls.set_file_information_by_handle](
            HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
          if (!is_rename(kind)) return real(handle, kind, information, size);
          if (error) {
            ++renames_refused;
            return fails(error);
          }
          const BOOL renamed = real(handle, kind, information, size);
          if (renamed) ++renames_made;
          return renamed;
        };
  }

  // What another program finds at the page's name: its size, or none. Its
  // bytes are locked against reading while the DOS writes it.
  std::optional<std::uintmax_t> found() const {
    const std::filesystem::path page = p.dir.path() / "WORK/PAGE.003";
    if (!std::filesystem::exists(page)) return std::nullopt;
    return std::filesystem::file_size(page);
  }

  std::vector<std::string> names_in_work() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(p.dir.path() / "WORK")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The page as a program writes it: open for writing, or create, close and
  // open again where it is missing; cut at the start; the line; close. What
  // the name shows is recorded before the close.
  std::uint16_t write_page() {
    Dos& dos = p.sim.dos;
    DosResult<Handle> file = dos.open({kPage}, Access::write);
    if (file.error == dos_error::file_not_found) {
      const DosResult<Handle> made = dos.create({kPage}, 0);
      EXPECT_EQ(made.error, dos_error::none);
      seen.push_back(found());
      EXPECT_EQ(dos.close(made.value), dos_error::none);
      seen.push_back(found());
      file = dos.open({kPage}, Access::write);
    }
    EXPECT_EQ(file.error, dos_error::none);
    seen.push_back(found());
    EXPECT_EQ(dos.write(file.value, {}).error, dos_error::none);
    seen.push_back(found());
    dos.write(file.value, bytes_of(kNewer));
    seen.push_back(found());
    return dos.close(file.value);
  }

  SimProgram p;
  std::set<HANDLE> new_files;  // the open handles of new files of the page
  int renames_refused = 0;
  int renames_made = 0;
  std::vector<std::optional<std::uintmax_t>> seen;
};

class WinReplacements : public ::testing::TestWithParam<Case> {};

TEST_P(WinReplacements, TheNameShowsTheOlderPageUntilTheCloseThenTheNewOneOrStillTheOlder) {
  const Case& c = GetParam();
  Paging paging(c);
  if (c.older_page) paging.p.file("PAGE.003", std::string(kOlder));
  const std::optional<std::uintmax_t> before =
      c.older_page ? std::optional<std::uintmax_t>(kOlder.size()) : std::nullopt;

  const std::uint16_t closed = paging.write_page();

  for (std::size_t i = 0; i < paging.seen.size(); ++i) {
    EXPECT_EQ(paging.seen[i], before) << "before the close, step " << i;
  }
  const bool published = c.taken != Taken::not_at_all;
  if (published) {
    EXPECT_EQ(closed, dos_error::none);
    EXPECT_EQ(paging.p.read("PAGE.003"), kNewer);
  } else if (c.older_page) {
    EXPECT_EQ(paging.p.read("PAGE.003"), kOlder);
  } else {
    EXPECT_FALSE(paging.p.exists("PAGE.003"));
  }
  EXPECT_EQ(paging.names_in_work(), published || c.older_page ? std::vector<std::string>{"PAGE.003"}
                                                              : std::vector<std::string>{});
  EXPECT_EQ(paging.new_files.size(), 0u) << "a new file of the page was left open";
  if (c.rename_fails) {
    EXPECT_GT(paging.renames_refused, 0);
  }
  if (c.taken != Taken::either) {
    EXPECT_EQ(paging.renames_made, c.taken == Taken::by_rename ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WinReplacements,
    ::testing::Values(
        // The DOS holds the older page open until the new one has its name:
        // wine, as Windows without POSIX semantics, renames over no file that
        // is open.
        Case{"over_an_older_page", true, 0, 0, Taken::either},
        Case{"a_missing_page", false, 0, 0, Taken::by_rename},
        Case{"rename_refused_over_an_older_page", true, ERROR_ACCESS_DENIED, 0, Taken::in_place},
        Case{"rename_refused_for_a_missing_page", false, ERROR_SHARING_VIOLATION, 0,
             Taken::in_place},
        Case{"disk_full_over_an_older_page", true, 0, ERROR_DISK_FULL, Taken::not_at_all},
        Case{"failing_disk_over_an_older_page", true, 0, ERROR_WRITE_FAULT, Taken::not_at_all},
        Case{"failing_disk_for_a_missing_page", false, 0, ERROR_WRITE_FAULT, Taken::not_at_all}),
    [](const auto& info) { return std::string(info.param.name); });

// A path names an open file while it opens that very file: not once the file
// has been renamed away, nor when another file has taken its name.
TEST(WinHostReplacements, APathNamesAnOpenFileWhileItOpensThatVeryFile) {
  testing::TempDir dir;
  dir.write("PAGE.003", "page");
  dir.write("PAGE.004", "another");
  SystemCalls calls;
  const std::unique_ptr<dos::HostFiles> files = host_files(calls);
  const dos::HostPath page = host_path(dir.path() / "PAGE.003");
  const dos::HostResult<dos::HostOpened> opened = files->open(page, true);
  ASSERT_TRUE(opened.ok());
  const dos::HostFile file = opened.value.file;

  EXPECT_TRUE(files->names(page, file));
  EXPECT_FALSE(files->names(host_path(dir.path() / "PAGE.004"), file));
  std::filesystem::rename(dir.path() / "PAGE.003", dir.path() / "MOVED.003");
  EXPECT_FALSE(files->names(page, file));
  std::filesystem::rename(dir.path() / "PAGE.004", dir.path() / "PAGE.003");
  EXPECT_FALSE(files->names(page, file));
  EXPECT_EQ(files->close(file), dos::HostError::none);
}

}  // namespace
}  // namespace vornel::platform::windows
