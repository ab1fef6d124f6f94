#include "platform/windows/standard_handles.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/end_requested.hpp"
#include "platform/windows/dos_run.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::windows {
namespace {

using testing::TempDir;

// One standard handle of the process replaced for a test, and given back.
class StandardHandle {
 public:
  StandardHandle(DWORD which, HANDLE with) : which_(which), saved_(::GetStdHandle(which)) {
    ::SetStdHandle(which, with);
  }
  ~StandardHandle() { ::SetStdHandle(which_, saved_); }
  StandardHandle(const StandardHandle&) = delete;
  StandardHandle& operator=(const StandardHandle&) = delete;

 private:
  DWORD which_;
  HANDLE saved_;
};

// A host file, its handle closed at the end.
struct HostFile {
  HostFile(const TempDir& dir, const std::string& name, DWORD access, DWORD disposition)
      : handle(::CreateFileW((dir.path() / name).wstring().c_str(), access,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HostFile() { ::CloseHandle(handle); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  HANDLE handle;
};

std::string read_some(WinStandardHandles& handles, std::size_t n) {
  std::array<std::uint8_t, 64> into{};
  const std::optional<std::size_t> got = handles.read_input(std::span(into).first(n));
  EXPECT_TRUE(got);
  return std::string(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(got.value_or(0)));
}

std::string rest_of(HANDLE handle) {
  std::string rest(64, '\0');
  DWORD n = 0;
  ::ReadFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &n, nullptr);
  rest.resize(n);
  return rest;
}

// A file is read ahead, and settled its file pointer is at the first byte not
// used, for the next program of a batch file; a second settle changes nothing.
TEST(WinStandardHandles, GiveBackWhatAFileHoldsBeyondWhatWasUsed) {
  TempDir dir;
  dir.write("input.txt", "3\r\nthe message\r\nrest for the next one\r\n");
  HostFile input(dir, "input.txt", GENERIC_READ, OPEN_EXISTING);
  const StandardHandle in(STD_INPUT_HANDLE, input.handle);
  {
    WinStandardHandles handles([] {});
    EXPECT_FALSE(handles.is_console(0));
    EXPECT_EQ(read_some(handles, 3), "3\r\n");
    EXPECT_EQ(read_some(handles, 13), "the message\r\n");
    handles.settle();
    handles.settle();
  }
  EXPECT_EQ(rest_of(input.handle), "rest for the next one\r\n");
}

// Another file touched meanwhile may be the input file itself: what was read
// ahead is read again from the file.
TEST(WinStandardHandles, ReadAFileAgainAfterOtherFiles) {
  TempDir dir;
  dir.write("input.txt", "abcdef");
  HostFile input(dir, "input.txt", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  const StandardHandle in(STD_INPUT_HANDLE, input.handle);
  WinStandardHandles handles([] {});
  EXPECT_EQ(read_some(handles, 2), "ab");
  OVERLAPPED at{};
  at.Offset = 2;
  DWORD n = 0;
  ::WriteFile(input.handle, "XY", 2, &n, &at);
  handles.before_other_files();
  EXPECT_EQ(read_some(handles, 10), "XYef");
  EXPECT_EQ(read_some(handles, 10), "");
}

// A pipe is read only as far as it holds bytes; its end is the end of the
// data (wine ends a pipe with a read of nothing, Windows with a broken pipe).
TEST(WinStandardHandles, ReadAPipeAsFarAsItHoldsBytes) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  const StandardHandle in(STD_INPUT_HANDLE, reader);
  DWORD n = 0;
  ::WriteFile(writer, "first\r\n", 7, &n, nullptr);
  int waits = 0;
  WinStandardHandles handles([&] {
    // The program waits: the other end writes the rest, and goes.
    if (++waits == 1) {
      ::WriteFile(writer, "second\r\n", 8, &n, nullptr);
      ::CloseHandle(writer);
    }
  });
  EXPECT_EQ(read_some(handles, 64), "first\r\n");
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(read_some(handles, 3), "sec");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(read_some(handles, 64), "ond\r\n");
  EXPECT_EQ(read_some(handles, 64), "");
  ::CloseHandle(reader);
}

// Standard output is held until standard input waits; the end of the run
// asked for at the wait passes through.
TEST(WinStandardHandles, WriteOutputBeforeWaitingAndLetTheEndPass) {
  TempDir dir;
  HostFile output(dir, "output.txt", GENERIC_WRITE, CREATE_ALWAYS);
  const StandardHandle out(STD_OUTPUT_HANDLE, output.handle);
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  const StandardHandle in(STD_INPUT_HANDLE, reader);
  std::string seen_at_wait;
  WinStandardHandles handles([&] {
    seen_at_wait = dir.read("output.txt");
    throw EndRequested{};
  });
  handles.write_output(bytes_of("Enter node # to page: "));
  EXPECT_EQ(dir.read("output.txt"), "");
  std::array<std::uint8_t, 8> into{};
  EXPECT_THROW(handles.read_input(into), EndRequested);
  EXPECT_EQ(seen_at_wait, "Enter node # to page: ");
  ::CloseHandle(reader);
  ::CloseHandle(writer);
}

TEST(WinStandardHandles, NulIsTheEndOfTheData) {
  const HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  const StandardHandle in(STD_INPUT_HANDLE, null);
  WinStandardHandles handles([] { FAIL() << "waited"; });
  EXPECT_EQ(read_some(handles, 8), "");
  ::CloseHandle(null);
}

// The DOS serves handles 0 and 1 through the standard handles: what it wrote
// reaches the file before another file is touched, and input read ahead is
// given back at the end.
TEST(WinStandardHandles, ServeTheDosHandlesThatAreNoConsole) {
  TempDir dir;
  dir.write("input.txt", "3\r\nrest\r\n");
  dir.write("other.txt", "x");
  HostFile input(dir, "input.txt", GENERIC_READ, OPEN_EXISTING);
  HostFile output(dir, "output.txt", GENERIC_WRITE, CREATE_ALWAYS);
  const StandardHandle in(STD_INPUT_HANDLE, input.handle);
  const StandardHandle out(STD_OUTPUT_HANDLE, output.handle);
  WinStandardHandles handles([] {});
  {
    WindowsDosRun run(dir.path(), dir.path(), &handles);
    Dos& dos = run.dos;
    std::array<std::uint8_t, 3> into{};
    EXPECT_EQ(dos.read(0, into).value, 3);
    EXPECT_EQ(dos.write(1, bytes_of("Node 3\r\n")).value, 8);
    EXPECT_EQ(dir.read("output.txt"), "");
    EXPECT_TRUE(dos.open({"C:\\OTHER.TXT"}, Access::read).ok());
    EXPECT_EQ(dir.read("output.txt"), "Node 3\r\n");
    EXPECT_EQ(dos.device_information(1).value & device_bits::character_device, 0);
  }
  handles.settle();
  EXPECT_EQ(rest_of(input.handle), "rest\r\n");
}

}  // namespace
}  // namespace vornel::platform::windows
