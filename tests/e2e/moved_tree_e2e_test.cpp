// The installation's tree moved while the operator types, and a new one put in its place:
// a relative page directory is the one in the working directory the run started in, moved
// with it; a page directory written from the root is the one that now has that name.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

namespace fs = std::filesystem;

struct MovedCase {
  const char* name;
  const char* page_dir;
  bool in_moved_tree;  // the page lands in the tree that was moved, else in the new one
};

std::ostream& operator<<(std::ostream& out, const MovedCase& c) {
  return out << c.name;
}

class MovedTree : public ::testing::TestWithParam<MovedCase> {};

// The shell starts the run on a FIFO, waits for the node prompt, moves the working
// directory aside, makes a new one of the same name with its own NODES, and only then
// types the node and the message.
TEST_P(MovedTree, SendsThePageIntoTheDirectoryItsNameMeant) {
  const MovedCase& c = GetParam();
  Sandbox box;
  box.write_config(std::string(c.page_dir) + "\r\nS\r\n8\r\n");
  box.make_dir("NODES");
  RunOptions options;
  options.environment = {"VORNEL_DRIVE_C=" + box.beside("").string()};
  options.shell =
      "mkfifo ../in && { \"$VORNEL\" <../in >../out 2>&1 & } && exec 3>../in && "
      "n=0; until grep -q 'to page' ../out 2>/dev/null; do "
      "n=$((n+1)); [ $n -lt 3000 ] || exit 97; sleep 0.01; done; "
      "mv \"$PWD\" ../moved && mkdir -p \"$PWD/NODES\" && "
      "printf '3\\rHi\\r' >&3 && exec 3>&- && wait $!";

  const RunResult result = box.run("", options);

  ASSERT_TRUE(result.exited && result.exit_status == 0)
      << describe(result) << read_host_file(box.beside("out")).value_or("");
  EXPECT_NE(read_host_file(box.beside("out")).value_or("").find("** MESSAGE SENT TO NODE 3 **"),
            std::string::npos);
  const std::string line = "S says: Hi\r\n";
  const std::optional<std::string> moved = read_host_file(box.beside("moved/NODES/PAGE.003"));
  const std::optional<std::string> fresh = read_host_file(box.beside("work/NODES/PAGE.003"));
  EXPECT_EQ(moved, c.in_moved_tree ? std::optional<std::string>(line) : std::nullopt);
  EXPECT_EQ(fresh, c.in_moved_tree ? std::nullopt : std::optional<std::string>(line));
}

INSTANTIATE_TEST_SUITE_P(PageDirectories, MovedTree,
                         ::testing::Values(MovedCase{"relative", "NODES\\", true},
                                           MovedCase{"from_the_root", "C:\\WORK\\NODES\\", false}),
                         [](const ::testing::TestParamInfo<MovedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vornel_e2e
