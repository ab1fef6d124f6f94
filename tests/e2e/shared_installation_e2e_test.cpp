// One installation on a network file system, seen by two machines: the same directory
// through two mounts of the share, each a client of its own with its own caches
// (VORNEL_SHARED_MOUNT_1 and VORNEL_SHARED_MOUNT_2; `make test-shared` sets up such a share).
// Pagings from either client, a node's software on the other one, and a page file removed
// through the other client just before a paging: every page reported sent is there whole for
// the other client to read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// `text` with the number `n` after it.
std::string numbered(std::string_view text, long n) {
  std::string joined(text);
  joined += std::to_string(n);
  return joined;
}

std::string page_line(std::string_view message) {
  return std::string(kSender) + " says: " + std::string(message) + "\r\n";
}

std::string talk(std::string_view message) {
  return std::string(kHead) + node_entry("3") + std::string(kInstructions) + message_entry(message);
}

// What a client that polls reads of a file once it is what `whole` says, or what it read
// last after a few seconds: a client of a share may see a change of another client's only
// when its own cache of the names has run out.
std::optional<std::string> read_when(const fs::path& path,
                                     const std::function<bool(const std::string&)>& whole) {
  std::optional<std::string> seen;
  const auto until = steady_clock::now() + std::chrono::seconds(5);
  do {
    seen = read_host_file(path);
    if (seen && whole(*seen)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (steady_clock::now() < until);
  return seen;
}

std::optional<std::string> read_when_is(const fs::path& path, const std::string& expected) {
  return read_when(path, [&](const std::string& seen) { return seen == expected; });
}

std::optional<fs::path> mount(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fs::path(value);
}

// How the runs of a test ended, for the failure messages and the closing figures.
struct Outcomes {
  int runs = 0;
  int sent = 0;
  int refused = 0;  // Permission denied: another run held the page file
  std::vector<std::string> other;

  void count(const RunResult& result, std::string_view message) {
    ++runs;
    if (result.out == talk(message) + sent_report(" 3 ")) {
      ++sent;
    } else if (split_report(result.out, "Permission denied")) {
      ++refused;
    } else {
      other.push_back(describe(result) + ": " + result.out.substr(talk(message).size()));
    }
  }
};

std::ostream& operator<<(std::ostream& out, const Outcomes& o) {
  out << o.runs << " runs, " << o.sent << " sent, " << o.refused << " refused, " << o.other.size()
      << " other";
  if (!o.other.empty()) out << ", such as " << o.other.front();
  return out;
}

// The outcomes, kept in the test's report (--gtest_output) whether it passes or not.
void record(const Outcomes& outcomes) {
  std::ostringstream told;
  told << outcomes;
  ::testing::Test::RecordProperty("outcomes", told.str());
}

class SharedInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<fs::path> one = mount("VORNEL_SHARED_MOUNT_1");
    const std::optional<fs::path> two = mount("VORNEL_SHARED_MOUNT_2");
    if (!one || !two) GTEST_SKIP() << "needs a shared file system mounted twice (make test-shared)";
    const std::string name = numbered("vn-shared-", ::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    here_.emplace(*one / name);
    there_.emplace(*two / name);
    shared_ = *one / name;
    here_->write_config("NODES\\\r\n" + std::string(kSender) + "\r\n8\r\n");
    here_->make_dir("NODES");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!shared_.empty()) fs::remove_all(shared_, ignored);
  }

  // The client that a run of round `round` comes from, alternating.
  const Sandbox& client(int round) const { return round % 2 == 0 ? *here_ : *there_; }
  // The page file as the other client of round `round` sees it.
  fs::path page_seen_against(int round) const {
    return (round % 2 == 0 ? *there_ : *here_).path("NODES/PAGE.003");
  }

  std::optional<Sandbox> here_;
  std::optional<Sandbox> there_;
  fs::path shared_;
};

TEST_F(SharedInstallation, RunsAlternatingBetweenTheClientsEachSendTheirPage) {
  Outcomes outcomes;
  for (int round = 0; round < 20; ++round) {
    const std::string message = numbered("alternating ", round);
    outcomes.count(client(round).run("3\r" + message + "\r"), message);
    EXPECT_EQ(read_when_is(page_seen_against(round), page_line(message)), page_line(message))
        << "round " << round;
  }
  record(outcomes);
  EXPECT_EQ(outcomes.sent, outcomes.runs) << outcomes;
}

// Runs from both clients at the same moment, every other round with no page file to meet:
// each sends its page or is refused, and the page file then holds the whole line of one that
// sent.
TEST_F(SharedInstallation, RunsFromBothClientsAtOnceLeaveOneWholeLine) {
  Outcomes outcomes;
  for (int round = 0; round < 20; ++round) {
    if (round % 2 == 0) fs::remove(here_->path("NODES/PAGE.003"));
    std::array<RunResult, 2> results;
    std::vector<std::thread> runs;
    for (int side = 0; side < 2; ++side) {
      runs.emplace_back(
          [&, side] { results[side] = client(side).run(numbered("3\rside ", side) + "\r"); });
    }
    for (std::thread& run : runs) run.join();
    std::set<std::string> sent;
    for (int side = 0; side < 2; ++side) {
      const std::string message = numbered("side ", side);
      const int before = outcomes.sent;
      outcomes.count(results[side], message);
      if (outcomes.sent > before) sent.insert(page_line(message));
    }
    const std::optional<std::string> page =
        read_when(there_->path("NODES/PAGE.003"),
                  [&](const std::string& seen) { return sent.contains(seen); });
    ASSERT_TRUE(page && sent.contains(*page)) << "round " << round << ": " << page.value_or("none");
  }
  record(outcomes);
  EXPECT_TRUE(outcomes.other.empty()) << outcomes;
}

// A page file that the other client removed just before (as a node does once it has read its
// page) is made anew: the paging is sent, and the other client reads the line whole.
TEST_F(SharedInstallation, APageFileRemovedThroughTheOtherClientIsMadeAnew) {
  Outcomes outcomes;
  for (int round = 0; round < 20; ++round) {
    there_->write_file("NODES/PAGE.003", page_line("older"));
    ASSERT_EQ(read_when_is(here_->path("NODES/PAGE.003"), page_line("older")), page_line("older"));
    fs::remove(there_->path("NODES/PAGE.003"));
    const std::string message = numbered("after removal ", round);
    outcomes.count(here_->run("3\r" + message + "\r"), message);
    EXPECT_EQ(read_when_is(there_->path("NODES/PAGE.003"), page_line(message)), page_line(message))
        << "round " << round;
  }
  record(outcomes);
  EXPECT_EQ(outcomes.sent, outcomes.runs) << outcomes;
}

// The node's software on the other client takes each page as it comes (renames it to a name
// of its own, reads it, removes it); a reader there that only polls meanwhile never finds an
// empty or a torn page.
TEST_F(SharedInstallation, TheOtherClientGetsEveryPageWhole) {
  const fs::path page = there_->path("NODES/PAGE.003");
  const fs::path taken = there_->path("NODES/TAKEN");
  std::atomic<bool> done = false;
  std::vector<std::string> read_by_node;
  std::vector<std::string> torn;
  int polls = 0;
  std::thread node([&] {
    while (!done) {
      const std::optional<std::string> seen = read_host_file(page);
      ++polls;
      if (seen && (seen->empty() || !seen->ends_with("\r\n"))) torn.push_back(*seen);
      if (std::error_code failed; fs::rename(page, taken, failed), !failed) {
        read_by_node.push_back(read_host_file(taken).value_or(""));
        fs::remove(taken, failed);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Outcomes outcomes;
  std::set<std::string> sent;
  for (int round = 0; round < 40; ++round) {
    const std::string message = numbered("to the node ", round);
    const int before = outcomes.sent;
    outcomes.count(here_->run("3\r" + message + "\r"), message);
    if (outcomes.sent > before) sent.insert(page_line(message));
    // One page at a time, as an operator pages: the node takes each before the next (as
    // its own client sees at once).
    const auto until = steady_clock::now() + std::chrono::seconds(5);
    while (fs::exists(page) && steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  done = true;
  node.join();

  std::set<std::string> unread = sent;
  for (const std::string& line : read_by_node) unread.erase(line);
  record(outcomes);
  ::testing::Test::RecordProperty(
      "torn", std::to_string(torn.size()) + " in " + std::to_string(polls) + " polls");
  EXPECT_EQ(outcomes.sent, outcomes.runs) << outcomes;
  EXPECT_TRUE(unread.empty()) << unread.size() << " pages sent and never read, such as "
                              << (unread.empty() ? "" : *unread.begin());
  EXPECT_TRUE(torn.empty()) << torn.size() << " torn or empty reads in " << polls << " polls";
}

}  // namespace
}  // namespace vornel_e2e
