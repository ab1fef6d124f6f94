// The calls only Linux has, and the POSIX ways the host takes where they are
// missing, each tried on this machine through the table of calls: standard
// input from a pipe without tee(2), and locks without the open file
// description's own.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix/file_locks.hpp"
#include "platform/posix/input_read_ahead.hpp"
#include "platform/posix/pipes.hpp"
#include "platform/posix/system_calls.hpp"
#include "support/temp_dir.hpp"

namespace vornel::platform::posix {
namespace {

// A pipe that holds `bytes`, its write end closed.
struct FilledPipe {
  explicit FilledPipe(std::string_view bytes) {
    EXPECT_EQ(open_pipe(ends, false), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
  }
  ~FilledPipe() { ::close(ends[0]); }
  // What is left in the pipe for a later reader.
  std::string rest() const {
    std::string left;
    char byte = 0;
    while (::read(ends[0], &byte, 1) == 1) left += byte;
    return left;
  }
  int ends[2] = {-1, -1};
};

struct PipeWay {
  const char* name;
  bool with_tee;
};

class PipedInput : public ::testing::TestWithParam<PipeWay> {};

// Whichever way the pipe is read, the program gets its bytes in order and a
// later reader gets every byte that the program did not take.
TEST_P(PipedInput, LeavesWhatWasNotUsedToALaterReader) {
  SystemCalls calls;
  if (!GetParam().with_tee) calls.tee = nullptr;
  if (GetParam().with_tee && !calls.tee) GTEST_SKIP() << "this host has no tee";
  const FilledPipe pipe("3\rHello\rrest of the batch\n");
  {
    InputReadAhead input(calls, pipe.ends[0]);
    ASSERT_TRUE(input.applies());
    std::string used;
    std::array<std::uint8_t, 64> buffer{};
    while (used.size() < 8) {
      const std::size_t want = std::min<std::size_t>(buffer.size(), 8 - used.size());
      const ssize_t n = input.holds_bytes()
                            ? static_cast<ssize_t>(input.hand_out({buffer.data(), want}))
                            : input.read({buffer.data(), want});
      ASSERT_GT(n, 0);
      used.append(buffer.begin(), buffer.begin() + n);
    }
    EXPECT_EQ(used, "3\rHello\r");
    input.give_back();
  }
  EXPECT_EQ(pipe.rest(), "rest of the batch\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, PipedInput,
                         ::testing::Values(PipeWay{"tee", true}, PipeWay{"by_bytes", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the open file description's locks the record locks stand in:
// taken all the same, though a second open by this same process is no
// longer seen, for they are the process's own. Linux's own see it.
TEST(FileLocks, RecordLocksStandInWhereThereAreNoDescriptionLocks) {
  testing::TempDir dir;
  dir.write("PAGE.003", "older");
  const std::string path = (dir.path() / "PAGE.003").string();
  SystemCalls record;
  record.set_lock = F_SETLK;
  record.get_lock = F_GETLK;
  record.flock = [](int, int) { return 0; };  // only the record locks are tried
  const int first = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  const int second = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(take_write_locks(record, first), dos::HostError::none);
  EXPECT_EQ(take_write_locks(record, second), dos::HostError::none);
  ::close(first);
  ::close(second);

  const SystemCalls linux_calls;
  if (linux_calls.set_lock != F_SETLK) {
    const int third = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(take_write_locks(linux_calls, third), dos::HostError::none);
    const int fourth = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(take_write_locks(linux_calls, fourth), dos::HostError::lock_held);
    ::close(third);
    ::close(fourth);
  }
}

}  // namespace
}  // namespace vornel::platform::posix
