// A node's software as a real process beside the pagings: it looks for its page file every
// millisecond and takes what it finds. Every page that a run reports sent reaches it whole,
// as every page of a writer that renames a finished file into place does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr std::string_view kSender = "S";

std::string page_line(std::string_view sender, std::string_view message) {
  return std::string(sender) + " says: " + std::string(message) + "\r\n";
}

// The node: every millisecond it takes its page file, if there is one, by renaming it to a
// name of its own (so that what it reads is one page, and it never removes one it has not
// read), reads it and removes it. Each page read is written to its log as its length, a
// blank and its bytes. It stops when the pipe it watches is closed.
class PollingNode {
 public:
  PollingNode(const fs::path& page, const fs::path& log) {
    int stop[2];
    if (::pipe(stop) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(stop[1]);
      poll(page, log, stop[0]);
      ::_exit(0);
    }
    ::close(stop[0]);
    stop_ = stop[1];
  }
  ~PollingNode() { finish(); }
  PollingNode(const PollingNode&) = delete;
  PollingNode& operator=(const PollingNode&) = delete;

  bool started() const { return pid_ > 0; }
  void finish() {
    if (pid_ <= 0) return;
    ::close(stop_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static void poll(const fs::path& page, const fs::path& log, int stop) {
    ::fcntl(stop, F_SETFL, O_NONBLOCK);
    const fs::path taken = page.parent_path() / ".taken-by-node";
    std::ofstream out(log, std::ios::binary);
    for (char byte = 0; ::read(stop, &byte, 1) != 0;) {
      if (::rename(page.c_str(), taken.c_str()) == 0) {
        std::ifstream in(taken, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out << bytes.str().size() << ' ' << bytes.str() << std::flush;
        ::unlink(taken.c_str());
      }
      const timespec millisecond{0, 1'000'000};
      ::nanosleep(&millisecond, nullptr);
    }
  }

  pid_t pid_ = -1;
  int stop_ = -1;
};

// The pages the node read, in its order.
std::vector<std::string> pages_read(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::vector<std::string> pages;
  for (std::size_t length = 0; in >> length;) {
    in.get();
    std::string page(length, '\0');
    in.read(page.data(), static_cast<std::streamsize>(length));
    pages.push_back(page);
  }
  return pages;
}

class PollingNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write_config("NODES\\\r\n" + std::string(kSender) + "\r\n8\r\n");
    box_.make_dir("NODES");
  }

  // An unread page of the node's own, put in place in one step just before each paging,
  // so that the paging meets it, or the node takes it while the paging writes.
  void put_older_page(int round) const {
    box_.write_file("NODES/OLDER", page_line("Older", std::to_string(round)));
    fs::rename(box_.path("NODES/OLDER"), box_.path("NODES/PAGE.003"));
  }

  // Waits until the node has taken its page, as an operator pages one node at a time.
  void wait_until_taken() const {
    const auto until = steady_clock::now() + std::chrono::seconds(5);
    while (fs::exists(box_.path("NODES/PAGE.003")) && steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  Sandbox box_;
};

TEST_F(PollingNodeTest, GetsEveryPageReportedSentWholeAsFromAWriterThatRenames) {
  const int rounds = under_emulation() ? 60 : 300;
  const fs::path log = box_.beside("node.log");
  PollingNode node(box_.path("NODES/PAGE.003"), log);
  ASSERT_TRUE(node.started());

  std::map<std::string, std::set<std::string>> sent;  // by writer
  for (int round = 0; round < rounds; ++round) {
    const std::string message = std::string("v").append(std::to_string(round));
    put_older_page(round);
    const RunResult result = box_.run("3\r" + message + "\r");
    ASSERT_EQ(result.out, std::string(kHead) + node_entry("3") + std::string(kInstructions) +
                              message_entry(message) + sent_report(" 3 "))
        << describe(result);
    sent["vornel"].insert(page_line(kSender, message));
    wait_until_taken();
  }
  // The same node and the same steps with a writer that writes the page under a name of its
  // own and renames it into place.
  for (int round = 0; round < rounds; ++round) {
    const std::string message = std::string("r").append(std::to_string(round));
    put_older_page(round);
    RunOptions options;
    options.shell = "printf 'S says: %s\\r\\n' " + message +
                    " >NODES/.writing && mv NODES/.writing NODES/PAGE.003";
    const RunResult result = box_.run("", options);
    ASSERT_TRUE(result.exited && result.exit_status == 0) << describe(result);
    sent["rename"].insert(page_line(kSender, message));
    wait_until_taken();
  }
  node.finish();

  std::vector<std::string> unexpected;
  std::map<std::string, std::set<std::string>> lost = sent;
  for (const std::string& page : pages_read(log)) {
    const bool older = page.starts_with("Older says: ") && page.ends_with("\r\n");
    const bool ours = lost["vornel"].erase(page) + lost["rename"].erase(page) > 0;
    if (!older && !ours) unexpected.push_back(page);
  }
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " empty, torn or repeated reads, as \""
                                  << (unexpected.empty() ? "" : unexpected.front()) << "\"";
  EXPECT_EQ(lost["rename"].size(), 0u) << "the node missed pages of the renaming writer";
  EXPECT_LE(lost["vornel"].size(), lost["rename"].size())
      << "pages reported sent that the node never got, such as "
      << (lost["vornel"].empty() ? "" : *lost["vornel"].begin());
}

}  // namespace
}  // namespace vornel_e2e
