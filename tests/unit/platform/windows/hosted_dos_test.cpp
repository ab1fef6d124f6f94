// The DOS over the Windows host's files: handles, the locks by which the
// programs of an installation share files, cuts, and what is refused.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/windows/dos_run.hpp"
#include "support/sim_program.hpp"

namespace vornel::platform::windows {
namespace {

using testing::SimProgram;

// Another program of the installation over the same directory.
struct OtherRun : WindowsDosRun {
  explicit OtherRun(const SimProgram& p) : WindowsDosRun(p.dir.path(), p.dir.path() / "WORK") {}
};

constexpr const char* kPage = "C:\\WORK\\PAGE.003";

std::string read_all(Dos& dos, Handle handle) {
  std::array<std::uint8_t, 64> into{};
  const auto got = dos.read(handle, into);
  EXPECT_TRUE(got.ok());
  return std::string(into.begin(), into.begin() + got.value);
}

TEST(WindowsDos, GivesFilesTheLowestFreeHandleFromFive) {
  SimProgram p;
  p.file("A.TXT", "a");
  Dos& dos = p.sim.dos;
  const auto first = dos.open({"C:\\WORK\\A.TXT"}, Access::read);
  const auto second = dos.open({"C:\\WORK\\A.TXT"}, Access::read);
  EXPECT_EQ(first.value, 5);
  EXPECT_EQ(second.value, 6);
  dos.close(first.value);
  EXPECT_EQ(dos.open({"C:\\WORK\\A.TXT"}, Access::read).value, 5);
  EXPECT_EQ(dos.close(40), dos_error::invalid_handle);
}

// A file open for writing is held to its close: another program may neither
// write nor read it meanwhile, and may again once it is closed.
TEST(WindowsDos, AFileOpenForWritingIsHeldAgainstOtherPrograms) {
  SimProgram p;
  p.file("PAGE.003", "old\r\n");
  OtherRun other(p);
  Dos& dos = p.sim.dos;
  const auto writer = dos.open({kPage}, Access::write);
  ASSERT_TRUE(writer.ok());
  for (const Access access : {Access::write, Access::read}) {
    const auto refused = other.dos.open({kPage}, access);
    EXPECT_EQ(refused.error, dos_error::access_denied);
    EXPECT_EQ(other.dos.extended_error(), dos_error::sharing_violation);
  }
  dos.close(writer.value);
  const auto reader = other.dos.open({kPage}, Access::read);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(read_all(other.dos, reader.value), "old\r\n");
}

// The same run may open a file it holds again, to read it or to write it, and
// each handle goes on at its own place; the lock stands while any is open.
TEST(WindowsDos, TheRunThatHoldsAFileMayOpenItAgain) {
  SimProgram p;
  p.file("PAGE.003", "");
  OtherRun other(p);
  Dos& dos = p.sim.dos;
  const auto writer = dos.open({kPage}, Access::write);
  const auto again = dos.open({kPage}, Access::write);
  const auto reader = dos.open({kPage}, Access::read);
  ASSERT_TRUE(writer.ok() && again.ok() && reader.ok());
  EXPECT_TRUE(dos.write(writer.value, bytes_of("one\r\n")).ok());
  EXPECT_EQ(read_all(dos, reader.value), "one\r\n");
  dos.close(writer.value);
  EXPECT_EQ(other.dos.open({kPage}, Access::read).error, dos_error::access_denied);
  EXPECT_TRUE(dos.write(again.value, bytes_of("ONE")).ok());
  EXPECT_EQ(dos.write(reader.value, bytes_of("x")).error, dos_error::access_denied);
  dos.close(again.value);
  dos.close(reader.value);
  EXPECT_EQ(p.read("PAGE.003"), "ONE\r\n");
  EXPECT_TRUE(other.dos.open({kPage}, Access::write).ok());
}

// A create empties the file at its close, unless another program holds it:
// then the file stays as it is. Until the close the file keeps its bytes.
TEST(WindowsDos, CreateEmptiesAFileOnlyWhenNoOneHoldsIt) {
  SimProgram p;
  p.file("PAGE.003", "another's page\r\n");
  OtherRun other(p);
  const auto held = other.dos.open({kPage}, Access::write);
  ASSERT_TRUE(held.ok());
  Dos& dos = p.sim.dos;
  const auto created = dos.create({kPage}, 0);
  ASSERT_TRUE(created.ok());
  dos.close(created.value);
  other.dos.close(held.value);
  EXPECT_EQ(p.read("PAGE.003"), "another's page\r\n");

  const auto again = dos.create({kPage}, 0);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(std::filesystem::file_size(p.dir.path() / "WORK/PAGE.003"),
            std::string_view("another's page\r\n").size());
  dos.close(again.value);
  EXPECT_EQ(p.read("PAGE.003"), "");
}

struct CutCase {
  const char* name;
  const char* written_after;  // written after the cut
};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class WinCut : public ::testing::TestWithParam<CutCase> {};

// A write of nothing cuts the file at once, seen by another handle of the
// run too: the old bytes, none, or the new; never the new over the old.
TEST_P(WinCut, EmptiesTheFileBeforeTheBytesThatFollow) {
  SimProgram p;
  p.file("PAGE.003", "an older and longer page\r\n");
  Dos& dos = p.sim.dos;
  const auto reader = dos.open({kPage}, Access::read);
  const auto writer = dos.open({kPage}, Access::write);
  ASSERT_TRUE(reader.ok() && writer.ok());
  ASSERT_TRUE(dos.write(writer.value, {}).ok());
  EXPECT_EQ(read_all(dos, reader.value), "");
  ASSERT_TRUE(dos.write(writer.value, bytes_of(GetParam().written_after)).ok());
  EXPECT_EQ(dos.close(writer.value), dos_error::none);
  dos.close(reader.value);
  EXPECT_EQ(p.read("PAGE.003"), GetParam().written_after);
}

INSTANTIATE_TEST_SUITE_P(Writes, WinCut,
                         ::testing::Values(CutCase{"shorter", "new\r\n"},
                                           CutCase{"longer",
                                                   "a newer page, longer than the old\r\n"},
                                           CutCase{"nothing", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cut after some bytes keeps them and drops the rest.
TEST(WindowsDos, CutsAtTheCurrentPlace) {
  SimProgram p;
  p.file("PAGE.003", "0123456789");
  Dos& dos = p.sim.dos;
  const auto handle = dos.open({kPage}, Access::write);
  ASSERT_TRUE(dos.write(handle.value, bytes_of("abc")).ok());
  ASSERT_TRUE(dos.write(handle.value, {}).ok());
  dos.close(handle.value);
  EXPECT_EQ(p.read("PAGE.003"), "abc");
}

TEST(WindowsDos, RefusesDirectoriesAndReadOnlyFiles) {
  SimProgram p;
  p.dir.mkdir("WORK/NODES");
  Dos& dos = p.sim.dos;
  EXPECT_EQ(dos.open({"C:\\WORK\\NODES"}, Access::read).error, dos_error::access_denied);
  // Attribute bit 0 on create: read-only, written through the create's own handle alone.
  const auto created = dos.create({"C:\\WORK\\LOCKED.TXT"}, 0x01);
  ASSERT_TRUE(created.ok());
  EXPECT_TRUE(dos.write(created.value, bytes_of("kept")).ok());
  dos.close(created.value);
  EXPECT_EQ(dos.open({"C:\\WORK\\LOCKED.TXT"}, Access::write).error, dos_error::access_denied);
  EXPECT_EQ(dos.create({"C:\\WORK\\LOCKED.TXT"}, 0).error, dos_error::access_denied);
  EXPECT_TRUE(dos.open({"C:\\WORK\\LOCKED.TXT"}, Access::read).ok());
  EXPECT_EQ(p.read("LOCKED.TXT"), "kept");
  // Writable again, so that the temporary directory can be removed.
  std::filesystem::permissions(p.dir.path() / "WORK/LOCKED.TXT",
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A device by name: NUL takes everything and gives nothing, a port is not ready.
TEST(WindowsDos, OpensDevicesByName) {
  SimProgram p;
  Dos& dos = p.sim.dos;
  const auto null = dos.open({"C:\\WORK\\NUL"}, Access::write);
  ASSERT_TRUE(null.ok());
  EXPECT_EQ(dos.write(null.value, bytes_of("gone")).value, 4);
  const auto information = dos.device_information(null.value);
  EXPECT_EQ(information.value & device_bits::character_device, device_bits::character_device);
  EXPECT_EQ(dos.open({"C:\\WORK\\COM1"}, Access::write).error, dos_error::access_denied);
  EXPECT_EQ(dos.extended_error(), 0x13 + critical::not_ready);
}

TEST(WindowsDos, AFileTellsItsDriveAsItsDeviceInformation) {
  SimProgram p;
  p.file("A.TXT", "a");
  Dos& dos = p.sim.dos;
  const auto handle = dos.open({"C:\\WORK\\A.TXT"}, Access::read);
  EXPECT_EQ(dos.device_information(handle.value).value, 2);
  EXPECT_EQ(dos.current_directory(0).value, "WORK");
  EXPECT_EQ(dos.current_directory(4).error, dos_error::invalid_drive);
}

}  // namespace
}  // namespace vornel::platform::windows
