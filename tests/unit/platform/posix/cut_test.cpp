// A write of nothing at a file's start cuts it: anything that looks at the
// file finds the old bytes until the close, then the new; never none, and
// never the new over the old. Where another handle reaches the file, the cut
// is made at once.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/sim_program.hpp"

namespace vornel::platform {
namespace {

using testing::SimProgram;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct CutCase {
  const char* name;
  const char* written_after;  // written after the cut
  const char* left;           // the file at its close
};

class HostCut : public ::testing::TestWithParam<CutCase> {};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

TEST_P(HostCut, KeepsTheOldBytesUntilTheCloseGivesTheNew) {
  SimProgram p;
  const std::string older = "an older and longer page\r\n";
  p.file("PAGE.003", older);
  Dos& dos = p.sim.dos;
  const auto handle = dos.open({"C:\\WORK\\PAGE.003"}, Access::write);
  ASSERT_TRUE(handle.ok());
  ASSERT_TRUE(dos.write(handle.value, {}).ok());
  ASSERT_TRUE(dos.write(handle.value, bytes_of(GetParam().written_after)).ok());
  EXPECT_EQ(p.read("PAGE.003"), older);
  EXPECT_EQ(dos.close(handle.value), dos_error::none);
  EXPECT_EQ(p.read("PAGE.003"), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Writes, HostCut,
                         ::testing::Values(CutCase{"shorter", "new\r\n", "new\r\n"},
                                           CutCase{"longer",
                                                   "a newer page, longer than the old\r\n",
                                                   "a newer page, longer than the old\r\n"},
                                           CutCase{"nothing", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another handle of the same file, open for reading since before the cut,
// finds it cut.
TEST(HostCut, IsSeenByAnotherHandleOfTheFile) {
  SimProgram p;
  p.file("PAGE.003", "older\r\n");
  Dos& dos = p.sim.dos;
  const auto reader = dos.open({"C:\\WORK\\PAGE.003"}, Access::read);
  const auto writer = dos.open({"C:\\WORK\\PAGE.003"}, Access::write);
  ASSERT_TRUE(reader.ok() && writer.ok());
  ASSERT_TRUE(dos.write(writer.value, {}).ok());

  std::array<std::uint8_t, 16> into{};
  const auto got = dos.read(reader.value, into);
  EXPECT_TRUE(got.ok());
  EXPECT_EQ(got.value, 0);
  dos.close(reader.value);
  dos.close(writer.value);
  EXPECT_EQ(p.read("PAGE.003"), "");
}

}  // namespace
}  // namespace vornel::platform
