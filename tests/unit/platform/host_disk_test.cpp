/*
 * Checks how DOS names and paths are matched to host files, on real directory trees. A typical
 * test builds a tree in a TempDir, puts a HostDisk over it with a root and a working directory,
 * and compares what locate() answers for a DOS path: the host path, the error and whether the file
 * exists. A missing file whose directory was found still gets a host path, made of the directory's
 * real name and the file's DOS name. Paths built on current_directory() are fed back to locate(),
 * so the two must agree on every alias they use.
 */
#include "platform/posix/host_disk.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <tuple>

#include "support/temp_dir.hpp"

namespace vornel::platform::posix {
namespace {

TEST(HostDisk, HostNamesAppearInTheirShortForm) {
  EXPECT_EQ(HostDisk::dos_name("page.001"), "PAGE.001");
  // The base name keeps eight characters and the next three become the extension: longdire, then
  // cto; the rest is dropped.
  EXPECT_EQ(HostDisk::dos_name("longdirectory"), "LONGDIRE.CTO");
  EXPECT_EQ(HostDisk::dos_name("notes.text"), "NOTES.TEX");
  // No short form: a stable alias of four characters, ~ and three digits.
  const std::string alias = HostDisk::dos_name(".config");
  EXPECT_EQ(alias.substr(0, 5), "CONF~");
  EXPECT_EQ(alias.size(), 8u);
  EXPECT_EQ(HostDisk::dos_name(".config"), alias);
  // Without their dots both names begin with ATAR, so only the digits can tell them apart.
  EXPECT_NE(HostDisk::dos_name("a.tar.gz"), HostDisk::dos_name("a.tar.bz"));
}

TEST(HostDisk, LocatesByShortFormPreferringExactNames) {
  testing::TempDir root;
  root.mkdir("work/nodes");
  root.write("work/nodes/Page.001", "x");
  // Cut to three characters of extension, this name would be PAGE.001 as well; Page.001 must win
  // because it equals the part, case aside, without being cut.
  root.write("work/nodes/page.0012", "y");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), (root.path() / "work").string());
  EXPECT_EQ(disk.current_directory(), "WORK");

  const auto found = disk.locate("C:\\WORK\\NODES\\PAGE.001");
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(found.host_path, (root.path() / "work/nodes/Page.001").string());

  // The directories keep the spelling they have on the host, work/nodes, while the missing file
  // takes its DOS spelling, PAGE.002.
  const auto missing = disk.locate("C:\\WORK\\NODES\\PAGE.002");
  EXPECT_EQ(missing.error, dos_error::file_not_found);
  EXPECT_EQ(missing.host_path, (root.path() / "work/nodes/PAGE.002").string());
  // A missing directory on the way is a different error from a missing file, and so is a drive
  // letter that is not the disk's own, which is C unless the constructor is told otherwise.
  EXPECT_EQ(disk.locate("C:\\WORK\\NONE\\PAGE.001").error, dos_error::path_not_found);
  EXPECT_EQ(disk.locate("D:\\PAGE.001").error, dos_error::path_not_found);
}

// Of the names that equal a part ignoring case, the one in upper case sorts
// first; "." and ".." are no entries of a directory.
TEST(HostDisk, TheNameInUpperCaseComesFirstAndDotsAreNoEntries) {
  testing::TempDir root;
  root.mkdir("work/nodes");
  root.mkdir("work/NODES");
  root.write("work/NODES/page.001", "lower");
  root.write("work/NODES/PAGE.001", "upper");
  root.write("work/nodes/Page.002", "mixed");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), (root.path() / "work").string());

  EXPECT_EQ(disk.locate("C:\\WORK\\NODES\\PAGE.001").host_path,
            (root.path() / "work/NODES/PAGE.001").string());
  // Page.002 lies only in nodes. Once NODES has been chosen the search does not go back to try the
  // other directory.
  EXPECT_EQ(disk.locate("C:\\WORK\\NODES\\PAGE.002").error, dos_error::file_not_found);
  EXPECT_EQ(disk.locate("C:\\WORK\\..").error, dos_error::file_not_found);
  EXPECT_EQ(disk.locate("C:\\WORK\\.").error, dos_error::file_not_found);
}

TEST(HostDisk, TheWorkingDirectoryWinsAmongEqualShortForms) {
  testing::TempDir root;
  root.mkdir("tmp.aaaa1");
  root.mkdir("tmp.aaaa2");
  const SystemCalls calls;
  // Both directories shorten to TMP.AAA. The working directory is the one that sorts second, so a
  // lookup that simply took the first match would fail here.
  HostDisk disk(calls, root.path().string(), (root.path() / "tmp.aaaa2").string());
  ASSERT_EQ(disk.current_directory(), "TMP.AAA");
  EXPECT_EQ(disk.locate("C:\\TMP.AAA\\X").host_path, (root.path() / "tmp.aaaa2/X").string());
}

// The file itself is reached only under its own name (or its alias); the
// directories on the way also under their short forms.
TEST(HostDisk, TheLastPartIsNeverAShortenedLongerName) {
  testing::TempDir root;
  root.mkdir("longdirectory");
  root.write("longdirectory/page.0010", "keep");
  root.write("longdirectory/page.003~", "keep");
  root.write("longdirectory/oxvrnl.cfg_disabled", "keep");
  root.write("longdirectory/.hidden", "x");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), root.path().string());
  const std::string dir = (root.path() / "longdirectory").string();
  struct Case {
    const char* dos_path;
    std::string host_path;
    bool exists;
  };
  // Each of the first three names is what a longer file in the directory would be cut to:
  // page.0010 to PAGE.001, page.003~ to PAGE.003, oxvrnl.cfg_disabled to OXVRNL.CFG. Reaching
  // those files would let a write replace their contents. HIDD~ is the alias of .hidden without
  // its digits, and must not match either.
  const Case cases[] = {
      {"C:\\LONGDIRE.CTO\\PAGE.001", dir + "/PAGE.001", false},
      {"C:\\LONGDIRE.CTO\\PAGE.003", dir + "/PAGE.003", false},
      {"C:\\LONGDIRE.CTO\\OXVRNL.CFG", dir + "/OXVRNL.CFG", false},
      {"C:\\LONGDIRE.CTO\\HIDD~", dir + "/HIDD~", false},
  };
  for (const Case& c : cases) {
    const auto place = disk.locate(c.dos_path);
    EXPECT_EQ(place.host_path, c.host_path) << c.dos_path;
    EXPECT_EQ(place.exists, c.exists) << c.dos_path;
  }
  // The whole alias, digits included, does reach the file.
  const std::string alias = "C:\\LONGDIRE.CTO\\" + HostDisk::dos_name(".hidden");
  EXPECT_EQ(disk.locate(alias).host_path, dir + "/.hidden");
}

struct WrittenCase {
  const char* dos_path;
  const char* written;    // the path as written; empty: as the DOS path
  const char* host_path;  // below the root; nullptr: refused with `error`
  std::uint16_t error;
};

// Two directories of one short form: the name written in full tells them
// apart; the short form alone names neither.
TEST(HostDisk, APartWrittenInFullTakesItsOwnEntryAndAnAmbiguousOneNone) {
  testing::TempDir root;
  root.mkdir("srv/bbs/pages_node01");
  root.mkdir("srv/bbs/pages_node02");
  root.write("srv/bbs/pages_node02/page.0010", "x");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), root.path().string());
  // Both directories shorten to PAGES_NO.DE0: pages_no is the base, de0 the extension, and the
  // last digit, the only difference, is lost. The second argument of locate() brings it back,
  // ignoring case, as Pages_Node01 shows. If it names a directory that is not there, the answer is
  // an error and not one of the two that share the short form.
  const WrittenCase cases[] = {
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "C:\\srv\\bbs\\pages_node02\\page.003",
       "srv/bbs/pages_node02/PAGE.003", dos_error::file_not_found},
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "C:\\srv\\bbs\\Pages_Node01\\page.003",
       "srv/bbs/pages_node01/PAGE.003", dos_error::file_not_found},
      // The file itself is its DOS name only: node 10 pages PAGE.001.
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.001", "C:\\srv\\bbs\\pages_node02\\page.0010",
       "srv/bbs/pages_node02/PAGE.001", dos_error::file_not_found},
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "", nullptr, dos_error::path_not_found},
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "C:\\srv\\bbs\\pages_node03\\page.003", nullptr,
       dos_error::path_not_found},
  };
  for (const WrittenCase& c : cases) {
    const auto place = disk.locate(c.dos_path, c.written);
    EXPECT_EQ(place.error, c.error) << c.written;
    // Refused paths are held to their error only; their host_path is not compared.
    if (c.host_path) {
      EXPECT_EQ(place.host_path, (root.path() / c.host_path).string()) << c.written;
    }
  }
}

TEST(HostDisk, APartWrittenInFullLeavesTheWayToTheWorkingDirectory) {
  testing::TempDir root;
  root.mkdir("pages_node01");
  root.mkdir("pages_node02");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), (root.path() / "pages_node01").string());
  // With no written path the tie goes to the working directory, pages_node01. The next check
  // writes the other name in full, and that outweighs the preference.
  EXPECT_EQ(disk.locate("C:\\PAGES_NO.DE0\\X").host_path,
            (root.path() / "pages_node01/X").string());
  EXPECT_EQ(disk.locate("C:\\PAGES_NO.DE0\\X", "C:\\pages_node02\\X").host_path,
            (root.path() / "pages_node02/X").string());
}

// Two host files of one alias: the alias names neither of them.
TEST(HostDisk, AnAliasOfTwoFilesNamesNeither) {
  std::map<std::string, std::string> by_alias;
  std::string first;
  std::string second;
  // Searches for a collision instead of fixing one in the test, so it holds even if the hash
  // changes. The names all start with PAGE~ in their alias and differ in three hexadecimal digits,
  // 4096 values, so a repeat comes by the 4097th name at the latest.
  for (int i = 0; second.empty(); ++i) {
    const std::string name = ".page" + std::to_string(i);
    const auto [seen, fresh] = by_alias.emplace(HostDisk::dos_name(name), name);
    // When the alias is already in the map, emplace leaves the entry alone and returns it: seen
    // holds the earlier name, and setting second ends the loop.
    if (!fresh) std::tie(first, second) = std::pair(seen->second, name);
  }
  testing::TempDir root;
  root.write(first, "one");
  root.write(second, "two");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), root.path().string());
  const auto place = disk.locate("C:\\" + HostDisk::dos_name(first));
  EXPECT_EQ(place.error, dos_error::file_not_found) << first << " and " << second;
  EXPECT_FALSE(place.exists);
}

// DOS keeps no blanks at the end of a base name or an extension, and no dot
// that ends a name: neither do the host names it reaches or makes.
TEST(HostDisk, TrailingDotsAndBlanksAreNoPartOfAHostName) {
  EXPECT_EQ(HostDisk::dos_name("nodes."), "NODES");
  EXPECT_EQ(HostDisk::dos_name("page.00 "), "PAGE.00");
  EXPECT_EQ(HostDisk::dos_name("notes .txt"), "NOTES.TXT");
  // Nothing is left of the base name once its blank is gone, so there is no short form and an
  // alias takes over.
  EXPECT_NE(HostDisk::dos_name(" .txt").find('~'), std::string::npos);

  testing::TempDir root;
  root.write("NODES/notes.txt", "x");
  root.mkdir("old.");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), root.path().string());
  struct Case {
    const char* dos_path;
    const char* host_path;
    bool exists;
  };
  // The rule works in both directions. Blanks and dots at the end of a DOS part are dropped before
  // the search, so NODES  . finds NODES; and the host directory old. is found as OLD but keeps its
  // dot in the host path. NOTES.TX is a name of its own and does not match notes.txt.
  const Case cases[] = {
      {"C:\\NODES.\\PAGE.003", "NODES/PAGE.003", false},
      {"C:\\NODES\\PAGE.00 ", "NODES/PAGE.00", false},
      {"C:\\NODES  .\\NOTES .TXT", "NODES/notes.txt", true},
      {"C:\\NODES\\NOTES.TX  ", "NODES/NOTES.TX", false},
      {"C:\\OLD\\PAGE.", "old./PAGE", false},
  };
  for (const Case& c : cases) {
    const auto place = disk.locate(c.dos_path);
    EXPECT_EQ(place.host_path, (root.path() / c.host_path).string()) << c.dos_path;
    EXPECT_EQ(place.exists, c.exists) << c.dos_path;
  }
}

TEST(HostDisk, AWorkingDirectoryTooDeepForDosIsReportedShortAndStillResolves) {
  testing::TempDir root;
  std::string deep;
  // The twelve parts, directory0 to directory11, take 145 characters even in their short forms
  // with separators, DIRECTOR.Y0 to DIRECTOR.Y11. That is too long to report, so the front of the
  // path gives way to an alias that starts with ~.
  for (int i = 0; i < 12; ++i) deep.append("/directory").append(std::to_string(i));
  // mkdir takes a path below the root, so the leading slash is cut off.
  root.mkdir(deep.substr(1) + "/nodes");
  const std::string parent_dir = deep.substr(0, deep.rfind('/'));
  // A second nodes directory, beside directory11, gives the parent path below something to find
  // that differs from the one in the working directory.
  root.mkdir(parent_dir.substr(1) + "/nodes");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), root.path().string() + deep);

  const std::optional<std::string> current = disk.current_directory();
  ASSERT_TRUE(current);
  EXPECT_LE(current->size(), HostDisk::kMaxCurrentDirectory);
  EXPECT_EQ(current->front(), '~');
  EXPECT_TRUE(current->ends_with("\\DIRECTOR.Y11")) << *current;
  // A program may keep the reported directory and use it later, so a second call must give the
  // same alias.
  EXPECT_EQ(disk.current_directory(), current) << "the same form every time";

  const std::string here = "C:\\" + *current;
  EXPECT_EQ(disk.locate(here + "\\NODES\\PAGE.001").host_path,
            root.path().string() + deep + "/nodes/PAGE.001");
  // "..\\NODES" as the name rules leave it: the last part shown taken off.
  const std::string parent = here.substr(0, here.rfind('\\'));
  // Taking off DIRECTOR.Y11 must lead to directory10: the parts shown after the alias stand for
  // real directories, one for one.
  EXPECT_EQ(disk.locate(parent + "\\NODES\\PAGE.001").host_path,
            root.path().string() + parent_dir + "/nodes/PAGE.001");
}

// A drive whose root lies elsewhere than the working directory: its current
// directory stands for the working directory through an alias of the host
// root, so relative names and ".." mean what they mean on the host, and its
// own root is the mapped directory.
TEST(HostDisk, AWorkingDirectoryOutsideTheRootIsReachedThroughItsAlias) {
  testing::TempDir top;
  top.mkdir("c/nodes");
  top.mkdir("outside/work/nodes");
  top.mkdir("outside/nodes");
  const SystemCalls calls;
  const std::string work = (top.path() / "outside/work").string();
  HostDisk disk(calls, (top.path() / "c").string(), work);

  const std::optional<std::string> current = disk.current_directory();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->front(), '~');
  EXPECT_TRUE(current->ends_with("\\OUTSIDE\\WORK")) << *current;
  const std::string here = "C:\\" + *current;
  const std::string parent = here.substr(0, here.rfind('\\'));
  // The search starts at 3, past the backslash of C:\, and so stops at the end of the first part:
  // what remains is the drive and the alias alone.
  const std::string alias = here.substr(0, here.find('\\', 3));
  struct Case {
    std::string dos_path;
    std::string host_path;
  };
  // In order: a path below the working directory, one through its parent, one through the alias
  // alone, which is the host's own root, and one from the drive's root, which is the mapped
  // directory c. Two of the nodes directories are told apart only by whether WORK was taken off.
  const Case cases[] = {
      {here + "\\NODES\\PAGE.001", work + "/nodes/PAGE.001"},
      {parent + "\\NODES\\PAGE.001", (top.path() / "outside/nodes/PAGE.001").string()},
      {alias + "\\PAGE.001", "/PAGE.001"},
      {"C:\\NODES\\PAGE.001", (top.path() / "c/nodes/PAGE.001").string()},
  };
  for (const Case& c : cases) {
    const auto place = disk.locate(c.dos_path);
    EXPECT_EQ(place.host_path, c.host_path) << c.dos_path;
    // Since the file exists in none of these places, this error shows that every directory on the
    // way was found; otherwise it would be path_not_found.
    EXPECT_EQ(place.error, dos_error::file_not_found) << c.dos_path;
  }
}

// Joins the two cases above: one alias has to cover both the way from the host root and the parts
// that do not fit, and still lead back to the same directory.
TEST(HostDisk, AWorkingDirectoryOutsideTheRootAndTooDeepForDosStillResolves) {
  testing::TempDir top;
  std::string deep;
  for (int i = 0; i < 12; ++i) {
    deep += "/directory";
    deep += std::to_string(i);
  }
  top.mkdir("c");
  top.mkdir(deep.substr(1) + "/nodes");
  const SystemCalls calls;
  HostDisk disk(calls, (top.path() / "c").string(), top.path().string() + deep);

  const std::optional<std::string> current = disk.current_directory();
  ASSERT_TRUE(current);
  EXPECT_LE(current->size(), HostDisk::kMaxCurrentDirectory);
  EXPECT_TRUE(current->ends_with("\\DIRECTOR.Y11")) << *current;
  EXPECT_EQ(disk.locate("C:\\" + *current + "\\NODES\\PAGE.001").host_path,
            top.path().string() + deep + "/nodes/PAGE.001");
}

// A disk of another drive takes the paths of its own letter only.
TEST(HostDisk, ADiskOfAnotherLetterTakesOnlyItsOwnPaths) {
  testing::TempDir root;
  root.mkdir("nodes");
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), root.path().string(), 'D');
  // Empty, not missing: the working directory is the drive's root.
  EXPECT_EQ(disk.current_directory(), "");
  EXPECT_EQ(disk.locate("D:\\NODES\\PAGE.001").host_path,
            (root.path() / "nodes/PAGE.001").string());
  // The written path may give the drive letter in lower case. The error is the one for a missing
  // file, so the letter and the directory were both accepted.
  EXPECT_EQ(disk.locate("D:\\NODES\\PAGE.001", "d:\\nodes\\page.001").error,
            dos_error::file_not_found);
  EXPECT_EQ(disk.locate("C:\\NODES\\PAGE.001").error, dos_error::path_not_found);
}

// A mapped root that is missing, a file, or closed makes a path through it
// not ready; a path through the working directory's alias does not pass it.
TEST(HostDisk, AMappedRootThatCannotBeEnteredIsNotReady) {
  testing::TempDir top;
  top.mkdir("work");
  top.write("file", "x");
  const SystemCalls calls;
  const std::string work = (top.path() / "work").string();
  for (const char* root : {"gone", "file"}) {
    SCOPED_TRACE(root);
    const HostDisk disk(calls, (top.path() / root).string(), work, 'C', HostDisk::Root::mapped);
    EXPECT_TRUE(disk.locate("C:\\PAGE.001").not_ready);
    // The root is checked for itself too, with no file named below it.
    EXPECT_TRUE(disk.locate("C:\\").not_ready);
    // The alias leads through the host root and not the mapped one, so the working directory stays
    // usable while the drive's own root is not.
    const auto here = disk.locate("C:\\" + *disk.current_directory() + "\\PAGE.001");
    EXPECT_FALSE(here.not_ready);
    EXPECT_EQ(here.host_path, work + "/PAGE.001");
  }
  SystemCalls closed;
  // Only paths ending in /. are refused, as a directory without search permission would refuse
  // them; other paths go to the real stat. So work exists here and yet cannot be entered.
  closed.stat = [](const char* path, struct stat* st) {
    if (std::string_view(path).ends_with("/.")) {
      errno = EACCES;
      return -1;
    }
    return ::stat(path, st);
  };
  const HostDisk disk(closed, work, work, 'C', HostDisk::Root::mapped);
  EXPECT_TRUE(disk.locate("C:\\PAGE.001").not_ready);
  // The same calls and the same root, but without Root::mapped.
  const HostDisk host(closed, work, work);
  EXPECT_FALSE(host.locate("C:\\PAGE.001").not_ready) << "the host's own root is not checked";
}

TEST(HostDisk, AWorkingDirectoryThatCannotBeToldHasNoDosForm) {
  testing::TempDir root;
  const SystemCalls calls;
  HostDisk disk(calls, root.path().string(), std::nullopt);
  // No value at all, unlike the empty string that stands for the root.
  EXPECT_FALSE(disk.current_directory());
}

}  // namespace
}  // namespace vornel::platform::posix
