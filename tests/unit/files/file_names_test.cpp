#include "files/file_names.hpp"

#include <gtest/gtest.h>

#include "base/runtime_error.hpp"
#include "support/error_of.hpp"
#include "support/sim_program.hpp"

namespace vornel::files {

using base::RuntimeError;

namespace {

struct NameCase {
  const char* name;
  const char* full;  // nullptr: refused with `error`
  int error = 0;
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

// GoogleTest finds this function by its name and the argument's namespace, so it must stay in the
// namespace of NameCase. Without it, a failing case would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

TEST_P(FileNames, NormaliseAsDosReceivesThem) {
  testing::SimProgram sim;  // current directory C:\WORK
  const NameCase& c = GetParam();
  if (c.full) {
    EXPECT_EQ(full_path(c.name, sim.sim.dos).path, c.full);
  } else {
    try {
      full_path(c.name, sim.sim.dos);
      // Reached only if full_path did not throw. An exception of another type passes the handler
      // below and fails the test as well.
      FAIL() << "accepted " << c.name;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, c.error);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FileNames,
    ::testing::Values(
        NameCase{"oxvrnl.cfg", "C:\\WORK\\OXVRNL.CFG"},
        NameCase{"c:\\bbs\\page.001", "C:\\BBS\\PAGE.001"},
        NameCase{"C:\\BBS\\page.0012", "C:\\BBS\\PAGE.001"},
        NameCase{"C:\\BBSpage.001", "C:\\BBSPAGE.001"},
        NameCase{"NODES\\page.007", "C:\\WORK\\NODES\\PAGE.007"},
        NameCase{"..\\page.001", "C:\\PAGE.001"},
        NameCase{"C:\\BBS\\.\\page.001", "C:\\BBS\\PAGE.001"},
        NameCase{"C:/BBS/page.001", "C:/BBS/PAGE.001"},
        NameCase{"C:\\BBSSYSTEM\\page.001", "C:\\BBSSYSTE.M\\PAGE.001"},
        NameCase{"C:\\ABCDEFGHIJKLMNOP\\page.001", "C:\\ABCDEFGH.IJK\\PAGE.001"},
        NameCase{"C:\\BBS\\page.001 2", "C:\\BBS\\PAGE.001"},
        NameCase{"page.00-2", "C:\\WORK\\PAGE.00-"}, NameCase{"PAGE.", "C:\\WORK\\PAGE."},
        NameCase{"C:\\BBS\\page.002.5", nullptr, 64}, NameCase{"C:\\BBS\\page.001,2", nullptr, 64},
        NameCase{"C:\\..\\page.001", nullptr, 64}, NameCase{"C:\\BBS\\page.00*", nullptr, 64},
        NameCase{"NODES\t\\page.001", nullptr, 64}, NameCase{"ABCD:X", nullptr, 64},
        NameCase{"...", nullptr, 64}, NameCase{"", nullptr, 52},
        NameCase{"D:page.001", nullptr, 68}));

// Beside the DOS form, the same parts as written: in their own case, long
// parts whole, with "." and ".." taken out alike.
TEST(FileNames, KeepThePartsAsWrittenBesideTheDosForm) {
  testing::SimProgram sim;  // current directory C:\WORK
  struct Case {
    const char* name;
    const char* written;
  };
  // In the second case Old is removed by the ".." after it and the lone "." disappears, while
  // "page.00 3" keeps the blank and the digit that the DOS form drops. The drive letter is the
  // exception to keeping the case: c: comes back as C:.
  const Case cases[] = {
      {"pages_node02\\page.0010", "C:\\WORK\\pages_node02\\page.0010"},
      {"c:\\srv\\Old\\..\\LongDirectory\\.\\page.00 3", "C:\\srv\\LongDirectory\\page.00 3"},
      {"C:/BBS/nodes./", "C:/BBS/nodes./"},
  };
  for (const Case& c : cases) {
    const FullPath full = full_path(c.name, sim.sim.dos);
    EXPECT_EQ(full.written, c.written) << c.name;
  }
}

// A name that the current directory is put in front of is told as relative,
// so that DOS may find it from the current directory itself.
TEST(FileNames, TellWhetherTheCurrentDirectoryWasPutInFront) {
  testing::SimProgram sim;
  struct Case {
    const char* name;
    bool relative;
  };
  const Case cases[] = {{"page.001", true},    {"NODES\\page.001", true}, {"C:page.001", true},
                        {"\\page.001", false}, {"C:\\page.001", false},   {"..\\page.001", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(full_path(c.name, sim.sim.dos).relative, c.relative) << c.name;
  }
}

TEST(FileNames, DeviceFormIsRecognised) {
  testing::SimProgram sim;
  // Several characters before the colon are not enough for this form: ABCD:X is refused in the
  // table above.
  const FullPath device = full_path("LPT1:page.001", sim.sim.dos);
  EXPECT_TRUE(device.device);
}

TEST(FileNames, PathOf129CharactersIsTheLimit) {
  testing::SimProgram sim;
  std::string name = "C:";
  // 2 for the drive, 14 times 9 for the directories and 1 for the last backslash make 129. The
  // parts already have their DOS form, so the path must come back unchanged.
  for (int i = 0; i < 14; ++i) name += "\\ABCDEFGH";
  name += "\\";
  ASSERT_EQ(name.size(), 129u);
  EXPECT_EQ(full_path(name, sim.sim.dos).path, name);
  EXPECT_THROW(full_path(name + "X", sim.sim.dos), RuntimeError);
}

// The 130th character is refused even where it is an extension's surplus
// character, which the result would not keep.
TEST(FileNames, ASurplusCharacterCountsAgainstTheLimit) {
  testing::SimProgram sim;
  std::string name = "C:";
  for (int i = 0; i < 12; ++i) name += "\\ABCDEFGH";
  // 2 + 12 * 9 + 19 = 129, ending in a full extension of three characters. The added D would be a
  // fourth, so the result would still have 129 characters, yet the name is refused.
  name += "\\ABCDE\\ABCDEFGH.ABC";
  ASSERT_EQ(name.size(), 129u);
  EXPECT_EQ(full_path(name, sim.sim.dos).path, name);
  EXPECT_EQ(testing::error_of([&] { full_path(name + "D", sim.sim.dos); }), 64);
}

}  // namespace
}  // namespace vornel::files
