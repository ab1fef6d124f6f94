#include "platform/windows/files.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/drives.hpp"
#include "platform/windows/dos_run.hpp"
#include "platform/windows/names.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::windows {
namespace {

using dos::HostError;
using dos::HostKind;
using dos::HostPath;
using testing::TempDir;

// The Windows host's files through the real Win32 calls, or through calls
// that a test replaces.
struct Host {
  SystemCalls calls;
  std::unique_ptr<dos::HostFiles> host = host_files(calls);
  dos::HostFiles& files = *host;
};

// Compared as Windows compares names, ignoring case.
::testing::AssertionResult same_path(dos::HostFiles& files, const HostPath& got,
                                     const HostPath& want) {
  const bool same =
      got.names.size() == want.names.size() && files.same_name(got.volume, want.volume) &&
      std::ranges::equal(got.names, want.names,
                         [&](const auto& a, const auto& b) { return files.same_name(a, b); });
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << narrow_name(win32_path(got)) << " is not " << narrow_name(win32_path(want));
}

// Windows finds a name in any case and gives its own back; a name with a
// wildcard, or one that Windows takes for a device of its own, is no entry.
TEST(WinFiles, LooksUpANameInAnyCaseAndGivesTheHostsOwn) {
  TempDir dir;
  dir.write("Nodes/Page.001", "x");
  Host host;
  const HostPath root = host_path(dir.path());
  const auto nodes = host.files.look_up(root, "NODES", true);
  ASSERT_TRUE(nodes);
  EXPECT_EQ(nodes->name, "Nodes");
  EXPECT_EQ(nodes->kind, HostKind::directory);
  const auto page = host.files.look_up(root.child("Nodes"), "PAGE.001", false);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->name, "Page.001");
  EXPECT_EQ(page->kind, HostKind::regular);
  for (const char* name : {"PAGE.002", "PAGE.*", "P?GE.001", "NUL", "con.txt", "COM1"}) {
    EXPECT_FALSE(host.files.look_up(root.child("Nodes"), name, false)) << name;
  }
}

// A listing gives each entry but "." and "..", with its kind and the short
// name that the volume keeps for it, by which a lookup finds it too.
TEST(WinFiles, ListsEachEntryButTheDots) {
  TempDir dir;
  dir.write("long directory name/page.001", "x");
  dir.write("page.001", "x");
  Host host;
  const HostPath root = host_path(dir.path());
  std::map<std::string, dos::HostEntry> listed;
  EXPECT_EQ(host.files.list(root, [&](const dos::HostEntry& e) { listed.emplace(e.name, e); }),
            HostError::none);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.at("long directory name").kind, HostKind::directory);
  EXPECT_EQ(listed.at("page.001").kind, HostKind::regular);
  for (const auto& [name, entry] : listed) {
    if (entry.short_name.empty()) continue;
    const auto found = host.files.look_up(root, entry.short_name, false);
    ASSERT_TRUE(found) << entry.short_name;
    EXPECT_EQ(found->name, name);
  }
  EXPECT_EQ(host.files.list(root.child("missing"), [](const dos::HostEntry&) {}),
            HostError::access_denied);
}

// What an open handle is: a file (the same one through every handle to it),
// a device or a pipe.
TEST(WinFiles, TellsWhatAnOpenHandleIs) {
  TempDir dir;
  dir.write("page.001", "12345");
  dir.write("page.002", "");
  Host host;
  const HostPath root = host_path(dir.path());
  const auto reader = host.files.open(root.child("PAGE.001"), false);
  const auto writer = host.files.open(root.child("page.001"), true);
  const auto other = host.files.open(root.child("page.002"), false);
  ASSERT_TRUE(reader.ok() && writer.ok() && other.ok());
  const dos::HostStatus& status = reader.value.status;
  EXPECT_EQ(status.kind, HostKind::regular);
  EXPECT_EQ(status.size, 5u);
  EXPECT_EQ(status.links, 1u);
  EXPECT_FALSE(status.read_only);
  EXPECT_EQ(writer.value.status.identity, status.identity);
  EXPECT_NE(other.value.status.identity, status.identity);

  HANDLE pipe_reader = nullptr;
  HANDLE pipe_writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&pipe_reader, &pipe_writer, nullptr, 0));
  const HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(host.files.status(reinterpret_cast<dos::HostFile>(pipe_reader)).value.kind,
            HostKind::pipe);
  EXPECT_EQ(host.files.status(reinterpret_cast<dos::HostFile>(null)).value.kind,
            HostKind::character_device);
  for (const HANDLE handle : {pipe_reader, pipe_writer, null}) ::CloseHandle(handle);
  for (const auto& opened : {reader, writer, other}) host.files.close(opened.value.file);
}

// A create makes a missing file, with the read-only attribute when asked
// (its own handle writes it all the same), and opens one that is there as
// it is; the directory of a new file must be there.
TEST(WinFiles, CreateMakesAMissingFileAndOpensOneThatIsThere) {
  TempDir dir;
  dir.write("page.001", "kept");
  Host host;
  const HostPath root = host_path(dir.path());
  const auto there = host.files.create(root.child("PAGE.001"), false);
  ASSERT_TRUE(there.ok());
  EXPECT_FALSE(there.value.created);
  EXPECT_EQ(there.value.status.size, 4u);
  const auto made = host.files.create(root.child("LOCKED.TXT"), true);
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(made.value.created);
  const std::string bytes = "written";
  EXPECT_EQ(host.files.write(made.value.file, bytes_of(bytes), 0).value, bytes.size());
  for (const auto& opened : {there, made}) host.files.close(opened.value.file);
  const auto locked = host.files.open(root.child("LOCKED.TXT"), false);
  ASSERT_TRUE(locked.ok());
  EXPECT_TRUE(locked.value.status.read_only);
  host.files.close(locked.value.file);
  EXPECT_EQ(host.files.create(root.child("missing").child("PAGE.001"), false).error,
            HostError::path_not_found);
  EXPECT_EQ(dir.read("page.001"), "kept");
  EXPECT_EQ(dir.read("LOCKED.TXT"), "written");
  // Writable again, so that the temporary directory can be removed.
  std::filesystem::permissions(dir.path() / "LOCKED.TXT", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A lock binds every other handle, this process's own too. A refusal that
// names no other holder means the file system keeps no locks.
TEST(WinFiles, ALockIsHeldAgainstEveryOtherHandle) {
  TempDir dir;
  dir.write("page.001", "x");
  Host host;
  const HostPath page = host_path(dir.path() / "page.001");
  const auto holder = host.files.open(page, true);
  const auto other = host.files.open(page, true);
  ASSERT_TRUE(holder.ok() && other.ok());
  EXPECT_FALSE(host.files.held_against_reading(other.value.file));
  EXPECT_EQ(host.files.lock(holder.value.file), HostError::none);
  EXPECT_TRUE(host.files.held_against_reading(other.value.file));
  EXPECT_EQ(host.files.lock(other.value.file), HostError::lock_held);
  host.files.close(holder.value.file);
  EXPECT_FALSE(host.files.held_against_reading(other.value.file));

  for (const auto& [error, result] : {std::pair{ERROR_IO_PENDING, HostError::lock_held},
                                      std::pair{ERROR_NOT_SUPPORTED, HostError::no_locks}}) {
    host.calls.lock_file_ex = [error](HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
      ::SetLastError(error);
      return FALSE;
    };
    EXPECT_EQ(host.files.lock(other.value.file), result) << error;
  }
  host.files.close(other.value.file);
}

// The start directory is the current directory, a relative setting lies
// below it, and its drive is one of the host's with it as its current
// directory.
TEST(WinFiles, PlacesDirectoriesFromTheCurrentDirectory) {
  Host host;
  const HostPath start = host_path(std::filesystem::current_path());
  const std::optional<HostPath> working = host.files.working_directory();
  ASSERT_TRUE(working);
  EXPECT_TRUE(same_path(host.files, *working, start));
  const std::optional<HostPath> below = host.files.directory_of("nodes\\..\\bbs");
  ASSERT_TRUE(below);
  EXPECT_TRUE(same_path(host.files, *below, start.child("bbs")));
  TempDir dir;
  const std::optional<HostPath> absolute = host.files.directory_of(dir.path().string());
  ASSERT_TRUE(absolute);
  EXPECT_TRUE(same_path(host.files, *absolute, host_path(dir.path())));

  const std::vector<dos::HostDrive> drives = host.files.drives();
  const auto own = std::ranges::find_if(drives, [&](const dos::HostDrive& drive) {
    return host.files.same_name(drive.root.volume, start.volume);
  });
  ASSERT_NE(own, drives.end());
  EXPECT_TRUE(own->root.names.empty());
  EXPECT_FALSE(own->always_there);
  ASSERT_TRUE(own->current);
  EXPECT_TRUE(same_path(host.files, *own->current, start));
}

// A drive that the environment maps holds the start directory however its
// setting writes the names: Windows' names ignore case. It is then the
// current drive, its root the current directory.
TEST(WinFiles, AMappedDriveIsTheHostDirectoryOfItsSetting) {
  TempDir dir;
  dir.write("nodes/page.001", "x");
  Host host;
  std::wstring start = std::filesystem::current_path().wstring();
  std::ranges::transform(start, start.begin(), [](wchar_t c) { return std::towlower(c); });
  const dos::Drives drives(host.files, {"VORNEL_DRIVE_M=" + narrow_name(start),
                                        "VORNEL_DRIVE_N=" + dir.path().string()});
  EXPECT_EQ(drives.current_drive(), 'M' - 'A');
  EXPECT_EQ(drives.current_directory('M'), "");
  EXPECT_EQ(drives.current_directory('N'), "");
  const dos::Drive::Place page = drives.locate({"N:\\NODES\\PAGE.001"});
  EXPECT_TRUE(page.exists);
  EXPECT_TRUE(same_path(host.files, page.host_path, host_path(dir.path() / "nodes/page.001")));
}

}  // namespace
}  // namespace vornel::platform::windows
