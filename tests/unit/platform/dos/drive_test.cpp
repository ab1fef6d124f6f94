#include "platform/dos/drive.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dos/names.hpp"
#include "platform/sim/memory_files.hpp"
#include "support/host_path_print.hpp"

namespace vornel::platform::dos {
namespace {

using sim::MemoryFiles;

constexpr Drive::Root kHostRoot = Drive::Root::always_there;
constexpr Drive::Root kMappedRoot = Drive::Root::may_be_missing;

// A directory on the way is reached by the short form of its host name, less
// the blanks and the dot that DOS does not keep, or by its alias when it has
// none: each of these directories of one tree by its own.
TEST(Drive, ADirectoryIsReachedByItsShortFormOrItsAlias) {
  struct Case {
    const char* host;
    std::string dos;
  };
  const Case cases[] = {
      {"page.001", "PAGE.001"},
      {"longdirectory", "LONGDIRE.CTO"},
      {"notes.text", "NOTES.TEX"},
      {"notes .txt", "NOTES.TXT"},
      {"nodes.", "NODES"},
      {"page.00 ", "PAGE.00"},
      {".config", dos::alias(".config")},
      {" .txt", dos::alias(" .txt")},
      {"a.tar.gz", dos::alias("a.tar.gz")},
      {"a.tar.bz", dos::alias("a.tar.bz")},
  };
  MemoryFiles files;
  for (const Case& c : cases) files.make_directory(c.host);
  const Drive drive(files, 'C', {}, HostPath{}, kHostRoot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const Drive::Place place = drive.locate("C:\\" + c.dos + "\\X");
    EXPECT_EQ(place.error, dos_error::file_not_found);
    EXPECT_EQ(place.host_path, (HostPath{"", {c.host, "X"}}));
  }
}

TEST(Drive, LocatesByShortFormPreferringExactNames) {
  MemoryFiles files;
  files.write_file("work/nodes/Page.001", "x");
  files.write_file("work/nodes/page.0012", "y");
  const Drive drive(files, 'C', {}, HostPath{"", {"work"}}, kHostRoot);
  EXPECT_EQ(drive.current_directory(), "WORK");

  const Drive::Place found = drive.locate("C:\\WORK\\NODES\\PAGE.001");
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(found.host_path, (HostPath{"", {"work", "nodes", "Page.001"}}));

  const Drive::Place missing = drive.locate("C:\\WORK\\NODES\\PAGE.002");
  EXPECT_EQ(missing.error, dos_error::file_not_found);
  EXPECT_EQ(missing.host_path, (HostPath{"", {"work", "nodes", "PAGE.002"}}));
  EXPECT_EQ(drive.locate("C:\\WORK\\NONE\\PAGE.001").error, dos_error::path_not_found);
  EXPECT_EQ(drive.locate("C:\\WORK\\NODES\\PAGE.001\\X").error, dos_error::path_not_found)
      << "a file on the way is no directory";
  EXPECT_EQ(drive.locate("D:\\PAGE.001").error, dos_error::path_not_found);
}

// Of the names that equal a part ignoring case, the one in upper case comes
// first, then the first in byte order, whatever order the directory lists
// them in; "." and ".." are no entries of a directory.
TEST(Drive, OfNamesEqualButForCaseTheUpperOneAndThenTheFirstInByteOrderWins) {
  MemoryFiles files;
  files.make_directory("work/nodes");
  files.write_file("work/NODES/page.001", "lower");
  files.write_file("work/NODES/PAGE.001", "upper");
  files.write_file("work/nodes/Page.002", "mixed");
  const Drive drive(files, 'C', {}, HostPath{"", {"work"}}, kHostRoot);
  const Drive::Place upper = drive.locate("C:\\WORK\\NODES\\PAGE.001");
  EXPECT_TRUE(upper.exists);
  EXPECT_EQ(upper.host_path, (HostPath{"", {"work", "NODES", "PAGE.001"}}));
  const Drive::Place other = drive.locate("C:\\WORK\\NODES\\PAGE.002");
  EXPECT_EQ(other.error, dos_error::file_not_found) << "Page.002 lies in the other directory";
  EXPECT_EQ(other.host_path, (HostPath{"", {"work", "NODES", "PAGE.002"}}));
  EXPECT_EQ(drive.locate("C:\\WORK\\..").error, dos_error::file_not_found);
  EXPECT_EQ(drive.locate("C:\\WORK\\.").error, dos_error::file_not_found);

  MemoryFiles mixed;
  mixed.write_file("work/nODES/pAGE.003", "listed first");
  mixed.write_file("work/Nodes/pAGE.003", "listed first");
  mixed.write_file("work/Nodes/Page.003", "first in byte order");
  const Drive by_bytes(mixed, 'C', {}, HostPath{"", {"work"}}, kHostRoot);
  EXPECT_EQ(by_bytes.locate("C:\\WORK\\NODES\\PAGE.003").host_path,
            (HostPath{"", {"work", "Nodes", "Page.003"}}));
}

// Two directories of one short form: the one on the way to the current
// directory is meant; from elsewhere the short form names neither.
TEST(Drive, TheWorkingDirectoryWinsAmongEqualShortForms) {
  struct Case {
    const char* working;
    std::string current;
    HostPath host_path;
    std::uint16_t error;
  };
  const Case cases[] = {
      {"tmp.aaaa1", "TMP.AAA", {"", {"tmp.aaaa1", "X"}}, dos_error::file_not_found},
      {"tmp.aaaa2", "TMP.AAA", {"", {"tmp.aaaa2", "X"}}, dos_error::file_not_found},
      {"", "", {}, dos_error::path_not_found},
  };
  MemoryFiles files;
  files.make_directory("tmp.aaaa1");
  files.make_directory("tmp.aaaa2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.working);
    const Drive drive(files, 'C', {}, MemoryFiles::path(c.working), kHostRoot);
    EXPECT_EQ(drive.current_directory(), c.current);
    const Drive::Place place = drive.locate("C:\\TMP.AAA\\X");
    EXPECT_EQ(place.error, c.error);
    EXPECT_EQ(place.host_path, c.host_path);
  }
}

// The file itself is reached only under its own name (or its alias); the
// directories on the way also under their short forms.
TEST(Drive, TheLastPartIsNeverAShortenedLongerName) {
  MemoryFiles files;
  files.write_file("longdirectory/page.0010", "keep");
  files.write_file("longdirectory/page.003~", "keep");
  files.write_file("longdirectory/oxvrnl.cfg_disabled", "keep");
  files.write_file("longdirectory/.hidden", "x");
  const Drive drive(files, 'C', {}, HostPath{}, kHostRoot);
  struct Case {
    std::string dos_path;
    HostPath host_path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\LONGDIRE.CTO\\PAGE.001", {"", {"longdirectory", "PAGE.001"}}, false},
      {"C:\\LONGDIRE.CTO\\PAGE.003", {"", {"longdirectory", "PAGE.003"}}, false},
      {"C:\\LONGDIRE.CTO\\OXVRNL.CFG", {"", {"longdirectory", "OXVRNL.CFG"}}, false},
      {"C:\\LONGDIRE.CTO\\HIDD~", {"", {"longdirectory", "HIDD~"}}, false},
      {"C:\\LONGDIRE.CTO\\" + dos::dos_name(".hidden"), {"", {"longdirectory", ".hidden"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const Drive::Place place = drive.locate(c.dos_path);
    EXPECT_EQ(place.host_path, c.host_path);
    EXPECT_EQ(place.exists, c.exists);
  }
}

struct WrittenCase {
  const char* dos_path;
  const char* written;                // the path as written; empty: as the DOS path
  std::optional<HostPath> host_path;  // none: refused with `error` and no host path
  std::uint16_t error;
};

// Two directories of one short form: the name written in full tells them
// apart; the short form alone names neither.
TEST(Drive, APartWrittenInFullTakesItsOwnEntryAndAnAmbiguousOneNone) {
  MemoryFiles files;
  files.make_directory("srv/bbs/pages_node01");
  files.write_file("srv/bbs/pages_node02/page.0010", "x");
  const Drive drive(files, 'C', {}, HostPath{}, kHostRoot);
  const WrittenCase cases[] = {
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "C:\\srv\\bbs\\pages_node02\\page.003",
       HostPath{"", {"srv", "bbs", "pages_node02", "PAGE.003"}}, dos_error::file_not_found},
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "C:\\srv\\bbs\\Pages_Node01\\page.003",
       HostPath{"", {"srv", "bbs", "pages_node01", "PAGE.003"}}, dos_error::file_not_found},
      // The file itself is its DOS name only: node 10 pages PAGE.001.
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.001", "C:\\srv\\bbs\\pages_node02\\page.0010",
       HostPath{"", {"srv", "bbs", "pages_node02", "PAGE.001"}}, dos_error::file_not_found},
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "", std::nullopt, dos_error::path_not_found},
      {"C:\\SRV\\BBS\\PAGES_NO.DE0\\PAGE.003", "C:\\srv\\bbs\\pages_node03\\page.003", std::nullopt,
       dos_error::path_not_found},
  };
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.written);
    const Drive::Place place = drive.locate(c.dos_path, c.written);
    EXPECT_EQ(place.error, c.error);
    EXPECT_EQ(place.host_path, c.host_path.value_or(HostPath{}));
  }
}

TEST(Drive, APartWrittenInFullLeavesTheWayToTheWorkingDirectory) {
  MemoryFiles files;
  files.make_directory("pages_node01");
  files.make_directory("pages_node02");
  const Drive drive(files, 'C', {}, HostPath{"", {"pages_node01"}}, kHostRoot);
  EXPECT_EQ(drive.locate("C:\\PAGES_NO.DE0\\X").host_path, (HostPath{"", {"pages_node01", "X"}}));
  EXPECT_EQ(drive.locate("C:\\PAGES_NO.DE0\\X", "C:\\pages_node02\\X").host_path,
            (HostPath{"", {"pages_node02", "X"}}));
}

// Two host files of one alias: the alias names neither of them.
TEST(Drive, AnAliasOfTwoFilesNamesNeither) {
  std::map<std::string, std::string> by_alias;
  std::string first;
  std::string second;
  for (int i = 0; second.empty(); ++i) {
    const std::string name = ".page" + std::to_string(i);
    const auto [seen, fresh] = by_alias.emplace(dos::dos_name(name), name);
    if (!fresh) std::tie(first, second) = std::pair(seen->second, name);
  }
  MemoryFiles files;
  files.write_file(first, "one");
  files.write_file(second, "two");
  const Drive drive(files, 'C', {}, HostPath{}, kHostRoot);
  const Drive::Place place = drive.locate("C:\\" + dos::dos_name(first));
  EXPECT_EQ(place.error, dos_error::file_not_found) << first << " and " << second;
  EXPECT_FALSE(place.exists);
}

// DOS keeps no blanks at the end of a base name or an extension, and no dot
// that ends a name: neither do the host names it reaches or makes.
TEST(Drive, TrailingDotsAndBlanksAreNoPartOfAHostName) {
  MemoryFiles files;
  files.write_file("NODES/notes.txt", "x");
  files.make_directory("old.");
  const Drive drive(files, 'C', {}, HostPath{}, kHostRoot);
  struct Case {
    const char* dos_path;
    HostPath host_path;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\NODES.\\PAGE.003", {"", {"NODES", "PAGE.003"}}, false},
      {"C:\\NODES\\PAGE.00 ", {"", {"NODES", "PAGE.00"}}, false},
      {"C:\\NODES  .\\NOTES .TXT", {"", {"NODES", "notes.txt"}}, true},
      {"C:\\NODES\\NOTES.TX  ", {"", {"NODES", "NOTES.TX"}}, false},
      {"C:\\OLD\\PAGE.", {"", {"old.", "PAGE"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const Drive::Place place = drive.locate(c.dos_path);
    EXPECT_EQ(place.host_path, c.host_path);
    EXPECT_EQ(place.exists, c.exists);
  }
}

// A directory that may be searched but not listed is looked into by the
// part in upper case and in lower case, and by a directory's name written in
// full; a listing cut short, or one that finds no handle, is no missing file.
TEST(Drive, ADirectoryThatCannotBeListedIsNoMissingFile) {
  MemoryFiles files;
  files.write_file("unlisted/PAGE.001", "upper");
  files.write_file("unlisted/page.002", "lower");
  files.write_file("unlisted/Page.003", "mixed");
  files.make_directory("unlisted/nodes");
  files.make_directory("unlisted/longdirectory");
  files.make_unlisted("unlisted");
  files.write_file("cut/page.004", "listed");
  files.write_file("cut/Page.005", "never listed");
  files.cut_listing("cut", 1);
  files.write_file("nodes/Page.006", "x");
  const Drive drive(files, 'C', {}, HostPath{}, kHostRoot);
  struct Case {
    const char* dos_path;
    const char* written;
    HostPath host_path;
    std::uint16_t error;
  };
  const Case cases[] = {
      {"C:\\UNLISTED\\PAGE.001", "", {"", {"unlisted", "PAGE.001"}}, dos_error::none},
      {"C:\\UNLISTED\\PAGE.002", "", {"", {"unlisted", "page.002"}}, dos_error::none},
      {"C:\\UNLISTED\\PAGE.003", "", {"", {"unlisted", "PAGE.003"}}, dos_error::file_not_found},
      {"C:\\UNLISTED\\NODES\\X", "", {"", {"unlisted", "nodes", "X"}}, dos_error::file_not_found},
      {"C:\\UNLISTED\\LONGDIRE.CTO\\X", "", {}, dos_error::path_not_found},
      {"C:\\UNLISTED\\LONGDIRE.CTO\\X",
       "C:\\unlisted\\longdirectory\\x",
       {"", {"unlisted", "longdirectory", "X"}},
       dos_error::file_not_found},
      // Even an entry that the listing reached: one after it might be named so too.
      {"C:\\CUT\\PAGE.004", "", {}, dos_error::access_denied},
      {"C:\\CUT\\PAGE.005", "", {}, dos_error::access_denied},
      {"C:\\CUT\\PAGE.009", "", {}, dos_error::access_denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const Drive::Place place = drive.locate(c.dos_path, c.written);
    EXPECT_EQ(place.error, c.error);
    EXPECT_EQ(place.host_path, c.host_path);
  }
  files.fail_next(MemoryFiles::Primitive::list, HostError::too_many_open);
  EXPECT_EQ(drive.locate("C:\\NODES\\PAGE.006").error, dos_error::too_many_open_files);
  EXPECT_EQ(drive.locate("C:\\NODES\\PAGE.006").host_path, (HostPath{"", {"nodes", "Page.006"}}))
      << "a listing that finds its handle";
}

TEST(Drive, AWorkingDirectoryTooDeepForDosIsReportedShortAndStillResolves) {
  std::string deep;
  for (int i = 0; i < 12; ++i) deep.append("/directory").append(std::to_string(i));
  const std::string parent_dir = deep.substr(0, deep.rfind('/'));
  MemoryFiles files;
  files.make_directory(deep + "/nodes");
  files.make_directory(parent_dir + "/nodes");
  const Drive drive(files, 'C', {}, MemoryFiles::path(deep), kHostRoot);

  const std::optional<std::string> current = drive.current_directory();
  ASSERT_TRUE(current);
  EXPECT_LE(current->size(), Drive::kMaxCurrentDirectory);
  EXPECT_EQ(current->front(), '~');
  EXPECT_TRUE(current->ends_with("\\DIRECTOR.Y11")) << *current;
  EXPECT_EQ(drive.current_directory(), current) << "the same form every time";

  const std::string here = "C:\\" + *current;
  EXPECT_EQ(drive.locate(here + "\\NODES\\PAGE.001").host_path,
            MemoryFiles::path(deep + "/nodes/PAGE.001"));
  // "..\\NODES" as the name rules leave it: the last part shown taken off.
  const std::string parent = here.substr(0, here.rfind('\\'));
  EXPECT_EQ(drive.locate(parent + "\\NODES\\PAGE.001").host_path,
            MemoryFiles::path(parent_dir + "/nodes/PAGE.001"));
}

// A drive whose root lies elsewhere than the working directory: its current
// directory stands for the working directory through an alias of the host
// root, so relative names and ".." mean what they mean on the host, and its
// own root is the mapped directory.
TEST(Drive, AWorkingDirectoryOutsideTheRootIsReachedThroughItsAlias) {
  MemoryFiles files;
  files.make_directory("top/c/nodes");
  files.make_directory("top/outside/work/nodes");
  files.make_directory("top/outside/nodes");
  const Drive drive(files, 'C', {"", {"top", "c"}}, HostPath{"", {"top", "outside", "work"}},
                    kHostRoot);

  const std::optional<std::string> current = drive.current_directory();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->front(), '~');
  EXPECT_TRUE(current->ends_with("\\OUTSIDE\\WORK")) << *current;
  const std::string here = "C:\\" + *current;
  const std::string parent = here.substr(0, here.rfind('\\'));
  const std::string alias = here.substr(0, here.find('\\', 3));
  struct Case {
    std::string dos_path;
    HostPath host_path;
  };
  const Case cases[] = {
      {here + "\\NODES\\PAGE.001", {"", {"top", "outside", "work", "nodes", "PAGE.001"}}},
      {parent + "\\NODES\\PAGE.001", {"", {"top", "outside", "nodes", "PAGE.001"}}},
      {alias + "\\PAGE.001", {"", {"PAGE.001"}}},
      {"C:\\NODES\\PAGE.001", {"", {"top", "c", "nodes", "PAGE.001"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    const Drive::Place place = drive.locate(c.dos_path);
    EXPECT_EQ(place.host_path, c.host_path);
    EXPECT_EQ(place.error, dos_error::file_not_found);
  }
}

TEST(Drive, AWorkingDirectoryOutsideTheRootAndTooDeepForDosStillResolves) {
  std::string deep;
  for (int i = 0; i < 12; ++i) deep.append("/directory").append(std::to_string(i));
  MemoryFiles files;
  files.make_directory("c");
  files.make_directory(deep + "/nodes");
  const Drive drive(files, 'C', {"", {"c"}}, MemoryFiles::path(deep), kHostRoot);

  const std::optional<std::string> current = drive.current_directory();
  ASSERT_TRUE(current);
  EXPECT_LE(current->size(), Drive::kMaxCurrentDirectory);
  EXPECT_TRUE(current->ends_with("\\DIRECTOR.Y11")) << *current;
  EXPECT_EQ(drive.locate("C:\\" + *current + "\\NODES\\PAGE.001").host_path,
            MemoryFiles::path(deep + "/nodes/PAGE.001"));
}

// A drive of another letter takes the paths of its own letter only.
TEST(Drive, ADriveOfAnotherLetterTakesOnlyItsOwnPaths) {
  MemoryFiles files;
  files.make_directory("nodes");
  const Drive drive(files, 'D', {}, HostPath{}, kHostRoot);
  EXPECT_EQ(drive.current_directory(), "");
  EXPECT_EQ(drive.locate("D:\\NODES\\PAGE.001").host_path, (HostPath{"", {"nodes", "PAGE.001"}}));
  EXPECT_EQ(drive.locate("D:\\NODES\\PAGE.001", "d:\\nodes\\page.001").error,
            dos_error::file_not_found);
  EXPECT_EQ(drive.locate("C:\\NODES\\PAGE.001").error, dos_error::path_not_found);
}

// A mapped root that is missing, a file, or closed makes a path through it
// not ready; a path through the working directory's alias does not pass it.
TEST(Drive, AMappedRootThatCannotBeEnteredIsNotReady) {
  MemoryFiles files;
  files.make_directory("top/work");
  files.write_file("top/file", "x");
  const HostPath work{"", {"top", "work"}};
  for (const char* root : {"top/gone", "top/file"}) {
    SCOPED_TRACE(root);
    const Drive drive(files, 'C', MemoryFiles::path(root), work, kMappedRoot);
    EXPECT_TRUE(drive.locate("C:\\PAGE.001").not_ready);
    EXPECT_TRUE(drive.locate("C:\\").not_ready);
    const Drive::Place here = drive.locate("C:\\" + *drive.current_directory() + "\\PAGE.001");
    EXPECT_FALSE(here.not_ready);
    EXPECT_EQ(here.host_path, work.child("PAGE.001"));
  }
  // A closed directory: the check that it may be entered fails.
  const Drive closed(files, 'C', work, work, kMappedRoot);
  files.fail_next(MemoryFiles::Primitive::is_directory, HostError::access_denied);
  EXPECT_TRUE(closed.locate("C:\\PAGE.001").not_ready);
  const Drive host(files, 'C', work, work, kHostRoot);
  files.fail_next(MemoryFiles::Primitive::is_directory, HostError::access_denied);
  EXPECT_FALSE(host.locate("C:\\PAGE.001").not_ready) << "the host's own root is not checked";
}

TEST(Drive, AWorkingDirectoryThatCannotBeToldHasNoDosForm) {
  MemoryFiles files;
  const Drive drive(files, 'C', {}, std::nullopt, kHostRoot);
  EXPECT_FALSE(drive.current_directory());
}

}  // namespace
}  // namespace vornel::platform::dos
