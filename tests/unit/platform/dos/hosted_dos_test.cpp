#include "platform/dos/hosted_dos.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_dos.hpp"

namespace vornel::platform::dos {
namespace {

using sim::MemoryFiles;
using testing::MemoryDos;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(HostedDos, HandlesAreNumberedFromFiveAndRunOutWith250Open) {
  MemoryDos run;
  run.files.write_file("PAGE.001", "x");
  for (Handle expected = 5; expected < 255; ++expected) {
    const DosResult<Handle> opened = run.dos.open({"C:\\PAGE.001"}, Access::read);
    ASSERT_EQ(opened.error, dos_error::none);
    ASSERT_EQ(opened.value, expected);
  }
  EXPECT_EQ(run.dos.open({"C:\\PAGE.001"}, Access::read).error, dos_error::too_many_open_files);
  EXPECT_EQ(run.files.open_files(), 250u) << "the host file of the refused open is closed";
  ASSERT_EQ(run.dos.close(7), dos_error::none);
  EXPECT_EQ(run.dos.open({"C:\\PAGE.001"}, Access::read).value, 7) << "the lowest free number";
}

// A create over a file that is there already empties it at its close,
// unless another program or another handle of this run holds it; the create
// succeeds all the same. Until the close a reader finds the old bytes.
TEST(HostedDos, ACreateEmptiesAFileThatNoOneHolds) {
  enum class Holder { no_one, another_program, this_run };
  struct Case {
    const char* name;
    Holder holder;
    const char* left;
  };
  const Case cases[] = {
      {"no one holds it", Holder::no_one, ""},
      {"another program holds it", Holder::another_program, "keep"},
      {"this run holds it", Holder::this_run, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDos run;
    run.files.write_file("PAGE.001", "keep");
    if (c.holder == Holder::another_program) run.files.hold_elsewhere("PAGE.001");
    if (c.holder == Holder::this_run) {
      ASSERT_EQ(run.dos.open({"C:\\PAGE.001"}, Access::write).error, dos_error::none);
    }
    const DosResult<Handle> created = run.dos.create({"C:\\PAGE.001"}, 0);
    ASSERT_EQ(created.error, dos_error::none);
    EXPECT_EQ(run.files.read_file("PAGE.001"), "keep");
    EXPECT_EQ(run.dos.close(created.value), dos_error::none);
    EXPECT_EQ(run.files.read_file("PAGE.001"), c.left);
  }
}

// A read-only file is refused to a writer and to a create, even by a host
// that would open it for writing, and stays as it is.
TEST(HostedDos, AReadOnlyFileIsNeitherWrittenNorEmptied) {
  MemoryDos run;
  run.files.write_file("PAGE.001", "keep", true);
  EXPECT_EQ(run.dos.open({"C:\\PAGE.001"}, Access::write).error, dos_error::access_denied);
  EXPECT_EQ(run.dos.create({"C:\\PAGE.001"}, 0).error, dos_error::access_denied);
  EXPECT_EQ(run.files.open_files(), 0u) << "the host files of the refusals are closed";
  EXPECT_EQ(run.files.read_file("PAGE.001"), "keep");
  EXPECT_EQ(run.dos.open({"C:\\PAGE.001"}, Access::read).error, dos_error::none);
}

// A file that another program holds is refused, for reading and for
// writing; one that this run holds for writing is its own to open again,
// though the host would refuse a second handle a lock of its own.
TEST(HostedDos, AFileThisRunHoldsIsItsOwnToOpenAgain) {
  MemoryDos run;
  run.files.write_file("PAGE.001", "mine");
  run.files.hold_elsewhere("PAGE.002");
  ASSERT_EQ(run.dos.open({"C:\\PAGE.001"}, Access::write).error, dos_error::none);
  for (const Access access : {Access::write, Access::read}) {
    SCOPED_TRACE(access == Access::write ? "for writing" : "for reading");
    EXPECT_EQ(run.dos.open({"C:\\PAGE.001"}, access).error, dos_error::none);
    EXPECT_EQ(run.dos.open({"C:\\PAGE.002"}, access).error, dos_error::access_denied);
    EXPECT_EQ(run.dos.extended_error(), dos_error::sharing_violation);
  }
}

// A full disk ends a write short with no error; every other failure of a
// write is a hardware condition, which the critical-error handler hears of
// first. Either way the file keeps its old bytes, whole.
TEST(HostedDos, AWriteThatFailsEndsShortOrReachesTheCriticalErrorHandler) {
  struct Case {
    const char* name;
    HostError error;
    std::uint16_t result;
    std::optional<std::uint8_t> critical;
  };
  const Case cases[] = {
      {"no room", HostError::no_room, dos_error::none, std::nullopt},
      {"an input/output error", HostError::io_error, dos_error::access_denied,
       critical::general_failure},
      {"write protected", HostError::write_protected, dos_error::access_denied,
       critical::write_protected},
      {"not ready", HostError::not_ready, dos_error::access_denied, critical::not_ready},
      {"refused", HostError::access_denied, dos_error::access_denied, critical::write_fault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDos run;
    run.files.write_file("PAGE.001", "older");
    const DosResult<Handle> file = run.dos.open({"C:\\PAGE.001"}, Access::write);
    ASSERT_EQ(file.error, dos_error::none);
    ASSERT_EQ(run.dos.write(file.value, {}).error, dos_error::none);
    ASSERT_EQ(run.dos.write(file.value, bytes_of("abc")).value, 3);
    run.files.fail_next(MemoryFiles::Primitive::write, c.error);
    const DosResult<std::uint16_t> written = run.dos.write(file.value, bytes_of("defg"));
    EXPECT_EQ(written.value, 0);
    EXPECT_EQ(written.error, c.result);
    EXPECT_EQ(run.dos.close(file.value), dos_error::none);
    EXPECT_EQ(run.files.read_file("PAGE.001"), "older");
    EXPECT_EQ(run.files.names_in(""), std::vector<std::string>{"PAGE.001"});
    if (!c.critical) {
      EXPECT_TRUE(run.conditions.empty());
      continue;
    }
    ASSERT_EQ(run.conditions.size(), 1u);
    EXPECT_EQ(run.conditions[0].code, *c.critical);
    EXPECT_TRUE(run.conditions[0].disk);
    EXPECT_EQ(run.dos.extended_error(), 0x13 + *c.critical);
  }
}

// A lock that cannot be taken is told by its kind: a file system that keeps
// no locks lets the file be written all the same; any other failure refuses
// the open, or the emptying of a create, and leaves the file whole. When the
// critical-error handler abandons the call, no host file stays open.
TEST(HostedDos, ALockThatCannotBeTakenRefusesTheWriteUnlessNoLocksAreKept) {
  struct Case {
    const char* name;
    MemoryFiles::Primitive failing;
    HostError error;
    bool by_create;
    bool opened;
    bool abandoned;
  };
  const Case cases[] = {
      {"no locks kept", MemoryFiles::Primitive::lock, HostError::no_locks, false, true, false},
      {"no locks kept, create", MemoryFiles::Primitive::lock, HostError::no_locks, true, true,
       false},
      {"a lock refused", MemoryFiles::Primitive::lock, HostError::access_denied, false, false,
       false},
      {"a lock refused, create", MemoryFiles::Primitive::lock, HostError::access_denied, true,
       false, false},
      {"a disk failure at the lock", MemoryFiles::Primitive::lock, HostError::io_error, false,
       false, true},
      {"a disk failure at the create's emptying", MemoryFiles::Primitive::begin_replacement,
       HostError::io_error, true, false, true},
  };
  struct Abandoned {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDos run;
    run.machine.set_vector(vector_number::critical_error,
                           {{}, [](const InterruptCall&) { throw Abandoned{}; }});
    run.files.write_file("PAGE.001", "older");
    run.files.fail_next(c.failing, c.error);
    const auto request = [&] {
      return c.by_create ? run.dos.create({"C:\\PAGE.001"}, 0)
                         : run.dos.open({"C:\\PAGE.001"}, Access::write);
    };
    if (c.abandoned) {
      EXPECT_THROW(request(), Abandoned);
      EXPECT_EQ(run.files.open_files(), 0u);
      EXPECT_EQ(run.files.read_file("PAGE.001"), "older");
      continue;
    }
    const DosResult<Handle> opened = request();
    EXPECT_EQ(opened.error == dos_error::none, c.opened);
    if (opened.error == dos_error::none) {
      EXPECT_EQ(run.dos.close(opened.value), dos_error::none);
    }
    EXPECT_EQ(run.files.open_files(), 0u);
    EXPECT_EQ(run.files.read_file("PAGE.001"), c.opened && c.by_create ? "" : "older");
  }
}

// A relative name is found from the current directory as it was at the
// start, wherever its tree has been moved since; a name written from the
// root goes by its names.
TEST(HostedDos, ARelativeNameStaysInTheCurrentDirectoryWhenItsTreeIsMoved) {
  MemoryDos run;
  run.files.make_directory("BBS/NODES");
  {
    HostedDos dos(
        run.files,
        Drives(Drive(run.files, 'C', {}, MemoryFiles::path("BBS"), Drive::Root::always_there)),
        run.console, run.machine, {});
    run.files.move("BBS", "OLD");
    run.files.make_directory("BBS/NODES");

    for (const bool relative : {true, false}) {
      const DosResult<Handle> made = dos.create({"C:\\BBS\\NODES\\PAGE.003", {}, relative}, 0);
      ASSERT_EQ(made.error, dos_error::none);
      ASSERT_EQ(dos.write(made.value, bytes_of(relative ? "relative" : "absolute")).value, 8);
      ASSERT_EQ(dos.close(made.value), dos_error::none);
    }
  }
  EXPECT_EQ(run.files.read_file("OLD/NODES/PAGE.003"), "relative");
  EXPECT_EQ(run.files.read_file("BBS/NODES/PAGE.003"), "absolute");
}

// A file gone stale on a network share between its lookup and its open or
// its lock is looked up and opened once more; still stale, it is gone, and
// what is written takes its name as a new file at the close.
TEST(HostedDos, AStaleFileIsLookedUpAgainThenMadeAnew) {
  struct Case {
    const char* name;
    std::vector<MemoryFiles::Primitive> stale;
  };
  const Case cases[] = {
      {"at the open", {MemoryFiles::Primitive::open}},
      {"at the lock", {MemoryFiles::Primitive::lock}},
      {"at the open, then the lock", {MemoryFiles::Primitive::open, MemoryFiles::Primitive::lock}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDos run;
    run.files.write_file("PAGE.001", "older");
    for (const MemoryFiles::Primitive primitive : c.stale) {
      run.files.fail_next(primitive, HostError::stale);
    }
    const DosResult<Handle> opened = run.dos.open({"C:\\PAGE.001"}, Access::write);
    ASSERT_EQ(opened.error, dos_error::none);
    EXPECT_EQ(run.files.calls(MemoryFiles::Primitive::open), 2u);
    ASSERT_EQ(run.dos.write(opened.value, {}).error, dos_error::none);
    ASSERT_EQ(run.dos.write(opened.value, bytes_of("newer")).value, 5);
    EXPECT_EQ(run.dos.close(opened.value), dos_error::none);
    EXPECT_EQ(run.files.read_file("PAGE.001"), "newer");
    EXPECT_EQ(run.files.open_files(), 0u);
  }
}

}  // namespace
}  // namespace vornel::platform::dos
