// Which terminal the program takes for its console, and how, when its
// standard handles are not all the controlling terminal: a process without
// one, output piped away, input from a pipe that is slow to come.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "pty_terminal.hpp"

namespace vornel_pty {
namespace {

constexpr std::string_view kNodePrompt = "Enter node # to page: ";

// A FIFO in the working directory.
std::filesystem::path make_fifo(const Installation& install, const std::string& name) {
  const std::filesystem::path path = install.work() / name;
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("no FIFO");
  return path;
}

// Without a controlling terminal (setsid -w), the terminal of the standard
// handles is the console.
TEST(Console, IsTheTerminalOfTheStandardHandlesWithoutAControllingOne) {
  Installation install;
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  term.start(install.work(), {}, "C.UTF-8", "TERM=xterm-256color", Session::detached);
  ASSERT_TRUE(term.settle([&] {
    return term.row_of(kNodePrompt) >= 0 &&
           term.cursor().col == static_cast<int>(kNodePrompt.size());
  })) << term.screen();
  term.type("3\rHello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_NE(term.row_of("** MESSAGE SENT TO NODE 3 **"), -1) << term.screen();
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
}

// Keys typed while the shell still starts the program, which the terminal
// takes in its cooked mode. With ICRNL, that mode turned Enter into a line
// feed, which is still the Enter typed; without it, a line feed typed is
// Ctrl-J, as one typed once the program runs is (no key of the editor's).
struct TypedBeforeStart {
  const char* name;
  bool enter_to_line_feed;
  const char* keys;
  const char* echo;  // what the terminal echoed of them
};

std::ostream& operator<<(std::ostream& out, const TypedBeforeStart& c) {
  return out << c.name;
}

class TypedAhead : public ::testing::TestWithParam<TypedBeforeStart> {};

TEST_P(TypedAhead, KeepsTheKeysAsTyped) {
  Installation install;
  PtyTerminal term(24, 80);
  termios mode = term.mode();
  if (!GetParam().enter_to_line_feed) mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  term.set_mode(mode);
  term.type(GetParam().keys);
  // The terminal has taken the line: it echoed it.
  ASSERT_TRUE(term.settle([&] { return term.row_text(0) == GetParam().echo; })) << term.screen();
  term.start(install.work());
  ASSERT_TRUE(term.settle([&] { return term.row_of("> ") >= 0; })) << term.screen();
  term.type("H\ni\r");
  ASSERT_EQ(term.wait_for_exit(), 0) << term.screen();
  EXPECT_NE(term.row_of("Enter node # to page: 3"), -1) << term.screen();
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hi\r\n");
}

INSTANTIATE_TEST_SUITE_P(Console, TypedAhead,
                         ::testing::Values(TypedBeforeStart{"EnterAsLineFeed", true, "3\r", "3"},
                                           TypedBeforeStart{"EnterKeptAndCtrlJ", false, "3\r\n",
                                                            "3^M"}),
                         [](const auto& info) { return std::string(info.param.name); });

// vornel | head -c 60, the dialogue typed at the keyboard: the reader goes
// after 60 bytes, and the terminal's settings come back whole all the same.
TEST(Console, IsGivenBackWholeWhenTheOutputPipeCloses) {
  Installation install;
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  const std::filesystem::path fifo = make_fifo(install, "output.fifo");
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  term.start(install.work(), {.input = {}, .output = fifo});
  std::string head;
  const auto read_head = [&] {
    char buffer[60];
    const ssize_t n = ::read(reader, buffer, 60 - head.size());
    if (n > 0) head.append(buffer, static_cast<std::size_t>(n));
    return head.size() == 60;
  };
  ASSERT_TRUE(term.settle([&] { return !read_head() && head.ends_with(kNodePrompt); })) << head;
  term.type("3\r");
  ASSERT_TRUE(term.settle(read_head)) << head;
  ::close(reader);
  term.type("Hello\r");
  ASSERT_EQ(term.wait_for_exit(), 0);
  EXPECT_EQ(head.substr(0, 34), "\r\nVornel Version 1.1 by Oxbarrow\r\n");
  EXPECT_EQ(install.read("NODES/PAGE.003"), "The Sysop says: Hello\r\n");
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
}

// Input from a pipe that has sent nothing yet: the screen is shown while the
// program waits for it, keys typed are not echoed, and Ctrl-C at the
// terminal ends the run as SIGINT does.
TEST(Console, KeepsItsSignalKeysWhileInputComesFromAPipe) {
  Installation install;
  PtyTerminal term(24, 80);
  const termios mode_before = term.mode();
  const std::filesystem::path fifo = make_fifo(install, "input.fifo");
  term.start(install.work(), {.input = fifo, .output = {}});
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_TRUE(term.settle([&] {
    return term.row_of("Vornel Version 1.1 by Oxbarrow") >= 0 && term.row_of(kNodePrompt) >= 0;
  })) << term.screen();
  term.type("abc");
  ASSERT_TRUE(term.settle([] { return true; }));
  EXPECT_EQ(term.row_of("abc"), -1) << term.screen();
  term.type("\x03");
  EXPECT_EQ(term.wait_for_exit(), 128 + SIGINT);
  ::close(writer);
  EXPECT_TRUE(same_settings(term.mode(), mode_before));
}

}  // namespace
}  // namespace vornel_pty
