// Where the page file lands, end to end: the page directory in each form a sysop writes it,
// working directories that DOS cannot show as they are or that are deeper than any host
// path, host names that share a short form or only look like the page file or the
// configuration, and standard input, working directory or configuration that are not what
// they seem.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "e2e/run_program.hpp"

namespace vornel_e2e {
namespace {

using Names = std::vector<std::string>;

// The path in DOS form: C: and the parts, upper case, with backslashes.
std::string dos_form(const std::filesystem::path& host) {
  std::string dos = "C:";
  for (char c : host.string()) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return dos;
}

struct PageDirCase {
  const char* name;
  std::string page_dir;  // as written in the configuration; {work} is the working directory
  std::string host_dir;  // where the page file must land, relative to the working directory
  std::string made_dir;  // the directory the test makes, relative to the working directory
};

std::ostream& operator<<(std::ostream& out, const PageDirCase& c) {
  return out << c.name;
}

class PageDirectories : public ::testing::TestWithParam<PageDirCase> {};

TEST_P(PageDirectories, PutThePageFileWhereTheSysopExpectsIt) {
  const PageDirCase& c = GetParam();
  Sandbox box;
  box.make_dir(c.made_dir);
  const std::filesystem::path work = box.path().lexically_normal().parent_path();
  std::string page_dir = c.page_dir;
  if (const auto at = page_dir.find("{dos}"); at != std::string::npos) {
    page_dir.replace(at, 5, dos_form(work));
  }
  if (const auto at = page_dir.find("{unix}"); at != std::string::npos) {
    page_dir.replace(at, 6, work.string());
  }
  box.write_config(configuration(page_dir));

  const RunResult result = box.run("3\rHello\r");
  EXPECT_EQ(result.out, sent_transcript()) << describe(result);
  EXPECT_EQ(box.read_file(c.host_dir + "/PAGE.003"), kPageLine) << page_dir;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PageDirectories,
    ::testing::Values(PageDirCase{"Dos", "{dos}\\NODES\\", "NODES", "NODES"},
                      PageDirCase{"Unix", "{unix}/nodes/", "nodes", "nodes"},
                      PageDirCase{"Relative", "NODES\\", "NODES", "NODES"},
                      PageDirCase{"Parent", "..\\NODES\\", "../NODES", "../NODES"},
                      PageDirCase{"LowerCase", "nodes\\", "NODES", "NODES"},
                      PageDirCase{"TrailingDot", "NODES.\\", "NODES", "NODES"},
                      PageDirCase{"LongHostName", "spooldirectory\\", "spooldirectory",
                                  "spooldirectory"},
                      PageDirCase{"LongHostNameInUnixForm", "{unix}/spooldirectory/",
                                  "spooldirectory", "spooldirectory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs a paging in a working directory below the sandbox's; the page file must be in
// `page_dir` below it.
void page_from(const std::string& working, std::string_view config_dir,
               const std::string& page_dir) {
  Sandbox box;
  box.make_dir(working + "/" + page_dir);
  box.write_file(working + "/oxvrnl.cfg", configuration(config_dir));
  RunOptions options;
  options.directory = working;
  const RunResult result = box.run("3\rHello\r", options);
  EXPECT_EQ(result.out, sent_transcript()) << describe(result);
  EXPECT_EQ(box.read_file(working + "/" + page_dir + "/PAGE.003"), kPageLine);
}

TEST(WorkingDirectories, ThreeHundredCharactersDeep) {
  std::string deep = "top";
  while (deep.size() < 300) deep += "/directory_of_some_depth";
  SCOPED_TRACE(deep);
  page_from(deep, "NODES\\", "NODES");
  page_from(deep, "..\\NODES\\", "../NODES");
}

TEST(WorkingDirectories, WithANameThatHasNoShortForm) {
  for (const char* odd : {".hidden/bbs", "one+two/bbs", "a.b.c/bbs"}) {
    SCOPED_TRACE(odd);
    page_from(odd, "NODES\\", "NODES");
  }
}

// Removes the entry `name` of the directory `parent`, with everything in it, a part at a
// time: no path longer than one name is handed to the host.
void remove_all_at(int parent, const std::string& name) {
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ::unlinkat(parent, name.c_str(), 0);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  std::vector<std::string> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") entries.push_back(entry_name);
  }
  for (const std::string& entry : entries) remove_all_at(fd, entry);
  ::closedir(dir);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// A chain of directories below `top`, more characters deep than the host's longest path,
// made and removed a part at a time.
class DeepTree {
 public:
  DeepTree(const std::filesystem::path& top, std::size_t depth) {
    levels_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t made = 0; made < depth; made += part_.size() + 1) {
      ::mkdirat(levels_.back(), part_.c_str(), 0700);
      levels_.push_back(
          ::openat(levels_.back(), part_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~DeepTree() {
    for (std::size_t i = 1; i < levels_.size(); ++i) ::close(levels_[i]);
    remove_all_at(levels_.front(), part_);
    ::close(levels_.front());
  }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  bool made() const { return levels_.back() >= 0; }
  int bottom() const { return levels_.back(); }
  int above_bottom() const { return levels_[levels_.size() - 2]; }
  // A shell command that goes from the top down to the bottom, a part at a time.
  std::string go_to_bottom() const {
    return "i=1; while [ $i -lt " + std::to_string(levels_.size()) + " ]; do cd -P " + part_ +
           " || exit 125; i=$((i + 1)); done";
  }

 private:
  const std::string part_ = std::string(200, 'd');  // the name of each part
  std::vector<int> levels_;  // descriptors of the top and of each part below it
};

void write_at(int dir, const std::string& name, std::string_view bytes) {
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << name;
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

std::optional<std::string> read_at(int dir, const std::string& name) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

// Names resolve against the working directory itself, whatever its depth; DOS is shown its
// last parts only.
TEST(WorkingDirectories, DeeperThanTheLongestHostPath) {
  if (under_emulation()) {
    GTEST_SKIP() << "qemu-user's getcwd cannot tell a directory deeper than PATH_MAX";
  }
  Sandbox box;
  const DeepTree tree(box.path(), PATH_MAX + 100);
  ASSERT_TRUE(tree.made());
  ASSERT_EQ(::mkdirat(tree.bottom(), "NODES", 0700), 0);
  ASSERT_EQ(::mkdirat(tree.above_bottom(), "NODES", 0700), 0);
  RunOptions options;
  options.shell = tree.go_to_bottom() + " && exec \"$VORNEL\"";
  for (const char* page_dir : {"NODES\\", "..\\NODES\\"}) {
    write_at(tree.bottom(), "oxvrnl.cfg", configuration(page_dir));
    const RunResult result = box.run("3\rHello\r", options);
    EXPECT_EQ(result.out, sent_transcript()) << page_dir << ": " << describe(result);
  }
  EXPECT_EQ(read_at(tree.bottom(), "NODES/PAGE.003"), kPageLine);
  EXPECT_EQ(read_at(tree.above_bottom(), "NODES/PAGE.003"), kPageLine);
}

// Two host directories of one short form: the one written in full gets the page.
TEST(SharedShortForms, TheDirectoryWrittenInFullGetsThePage) {
  Sandbox box;
  box.make_dir("srv/pages_node01");
  box.make_dir("srv/pages_node02");
  const std::string unix_form = box.path("srv").string() + "/pages_node02/";
  for (const std::string& page_dir : {std::string("srv\\pages_node02\\"), unix_form}) {
    box.write_config(configuration(page_dir));
    EXPECT_EQ(box.run("3\rHello\r").out, sent_transcript()) << page_dir;
  }
  EXPECT_EQ(box.list("srv/pages_node01"), Names{});
  EXPECT_EQ(box.read_file("srv/pages_node02/PAGE.003"), kPageLine);
}

// A short form that two host directories share, and that neither is named, names neither:
// the page is not sent anywhere.
TEST(SharedShortForms, TheShortFormAloneNamesNeither) {
  Sandbox box;
  box.make_dir("srv/pages_node01");
  box.make_dir("srv/pages_node02");
  for (const char* page_dir : {"srv\\PAGES_NO.DE0\\", "srv\\pages_node03\\"}) {
    box.write_config(configuration(page_dir));
    const RunResult result = box.run("3\rHello\r");
    const auto report = split_report(result.out, "Path not found");
    ASSERT_TRUE(report) << page_dir << ": " << result.out;
    EXPECT_EQ(report->location, "0E3C:01B8");
  }
  EXPECT_EQ(box.list("srv/pages_node01"), Names{});
  EXPECT_EQ(box.list("srv/pages_node02"), Names{});
}

// DOS keeps no blank at the end of an extension: node " 3" pages into PAGE.00.
TEST(HostNames, ABlankThatEndsTheExtensionIsNoPartOfTheFileName) {
  Sandbox box;
  box.make_dir("NODES");
  box.write_config(configuration("NODES\\"));
  EXPECT_EQ(box.run("\" 3\"\rHello\r").out, std::string(kHead) + node_entry("\" 3\"") +
                                                std::string(kInstructions) +
                                                message_entry("Hello") + sent_report(" 3 "));
  EXPECT_EQ(box.list("NODES"), Names{"PAGE.00"});
}

// Files whose long names only shorten to the DOS name are other files: they keep their
// content, and the page file is created beside them.
TEST(LookAlikes, AreNeverTakenForThePageFile) {
  Sandbox box;
  box.make_dir("NODES");
  box.write_file("NODES/page.0010", "keep 10");
  box.write_file("NODES/page.003~", "keep backup");
  box.write_config(configuration("NODES\\"));
  EXPECT_EQ(box.run("1\rHello\r").out, std::string(kHead) + node_entry("1") +
                                           std::string(kInstructions) + message_entry("Hello") +
                                           sent_report(" 1 "));
  EXPECT_EQ(box.run("3\rHello\r").out, sent_transcript());
  EXPECT_EQ(box.list("NODES"), (Names{"PAGE.001", "PAGE.003", "page.0010", "page.003~"}));
  EXPECT_EQ(box.read_file("NODES/page.0010"), "keep 10");
  EXPECT_EQ(box.read_file("NODES/page.003~"), "keep backup");
  EXPECT_EQ(box.read_file("NODES/PAGE.001"), kPageLine);
}

TEST(LookAlikes, AreNeverTakenForTheConfiguration) {
  Sandbox box;
  box.make_dir("NODES");
  box.write_file("oxvrnl.cfg_disabled", configuration("NODES\\"));
  const RunResult result = box.run("3\rHello\r");
  const auto report = split_report(result.out, "File not found");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->location, "0E3C:0044");
  EXPECT_EQ(box.list("NODES"), Names{});
}

TEST(RunConditions, ARemovedWorkingDirectoryIsNoDirectoryAtAll) {
  Sandbox box;
  box.make_dir("gone");
  RunOptions options;
  options.directory = "gone";
  options.directory_removed = true;
  const RunResult result = box.run("3\rHello\r", options);
  EXPECT_TRUE(result.exited && result.exit_status == status_told_by(result.out))
      << describe(result);
  const auto report = split_report(result.out, "Device unavailable");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->location, "0E3C:0044");
}

TEST(RunConditions, AClosedStandardInputIsEmpty) {
  Sandbox box;
  box.make_dir("NODES");
  // Long enough that a configuration read as typed keys would page a node.
  box.write_config(configuration("NODES\\") + std::string(600, ' ') + "3\rHello\r");
  RunOptions options;
  options.input_closed = true;
  const RunResult result = box.run("", options);
  const auto report = split_report(result.out, "Input past end of file");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->before, std::string(kHead) + std::string(kNodePrompt));
  EXPECT_EQ(box.list("NODES"), Names{});
}

TEST(RunConditions, ANodeEntryThatNamesAPathReachesNoFile) {
  Sandbox box;
  box.make_dir("NODES");
  box.make_dir("victim");
  box.write_file("victim/file", "keep");
  box.write_config(configuration("NODES\\"));
  const RunResult result = box.run("1\\..\\..\\victim\\file\rHello\r");
  const auto report = split_report(result.out, "Bad file name");
  ASSERT_TRUE(report) << result.out;
  EXPECT_EQ(report->location, "0E3C:01B8");
  EXPECT_EQ(box.read_file("victim/file"), "keep");
  EXPECT_EQ(box.list("NODES"), Names{});
}

TEST(RunConditions, AFifoConfigurationWithNoWriterEndsAtOnce) {
  Sandbox box;
  ASSERT_EQ(::mkfifo(box.path("oxvrnl.cfg").c_str(), 0600), 0);
  const RunResult result = box.run("3\rHello\r");
  EXPECT_FALSE(result.timed_out);
  const auto report = split_report(result.out, "Input past end of file");
  ASSERT_TRUE(report) << describe(result) << result.out;
  EXPECT_EQ(report->location, "0E3C:005D");
}

}  // namespace
}  // namespace vornel_e2e
