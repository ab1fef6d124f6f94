#include "platform/posix/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vornel::platform::posix {
namespace {

// The other end of a socket pair stands for the terminal's input.
class SessionInput : public ::testing::Test {
 protected:
  SessionInput() {
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
    session_.emplace(fds_[0], std::pair{24, 80});
  }
  ~SessionInput() override {
    session_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void type(std::string_view bytes) { (void)!::write(fds_[1], bytes.data(), bytes.size()); }
  std::string read_all() {
    std::string bytes;
    for (int b; (b = session_->read_byte(0)) >= 0;) bytes += static_cast<char>(b);
    return bytes;
  }

  int fds_[2] = {-1, -1};
  std::optional<Tty> session_;
};

TEST_F(SessionInput, KeysTypedAroundTheCursorReportAreKept) {
  type("xy\x1b[A\x1b[12;34Rz");
  const auto at = session_->cursor_position(1000);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->row, 12);
  EXPECT_EQ(at->column, 34);
  EXPECT_EQ(read_all(), "xy\x1b[Az");
}

TEST_F(SessionInput, AReportThatComesTooLateIsNotTakenForKeys) {
  EXPECT_FALSE(session_->cursor_position(10).has_value());
  type("a\x1b[5;1Rb\x1b[1;5R\x1b[D");
  // Only the first report after the question is the answer; a later one is
  // a key (Ctrl-F3 on some terminals).
  EXPECT_EQ(read_all(), "ab\x1b[1;5R\x1b[D");
}

}  // namespace
}  // namespace vornel::platform::posix
