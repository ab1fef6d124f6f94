// A file written through the DOS reaches the other programs whole: they find
// the old bytes until the close and the new ones after, never an empty or a
// half-written file, and a failure leaves the old bytes as they were.

#include <gtest/gtest.h>

#include <functional>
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

constexpr std::string_view kOlder = "Older says: unread\r\n";
constexpr std::string_view kNewer = "Sysop says: Hi\r\n";
constexpr DosPath kPage{"C:\\NODES\\PAGE.003"};

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The page file as a program writes it: open for writing, or create and
// open again where it is missing; cut at the start; the line; close. What
// another program finds in the page file's place is recorded after each
// step, and `between` runs before the line is written.
struct Paging {
  std::vector<std::optional<std::string>> seen;
  std::uint16_t closed = dos_error::none;
};

Paging page(
    MemoryDos& run, const std::function<void()>& between = [] {}) {
  Paging paging;
  const auto look = [&] { paging.seen.push_back(run.files.read_file("NODES/PAGE.003")); };
  DosResult<Handle> file = run.dos.open(kPage, Access::write);
  if (file.error == dos_error::file_not_found) {
    const DosResult<Handle> made = run.dos.create(kPage, 0);
    EXPECT_EQ(made.error, dos_error::none);
    look();
    EXPECT_EQ(run.dos.close(made.value), dos_error::none);
    look();
    file = run.dos.open(kPage, Access::write);
  }
  EXPECT_EQ(file.error, dos_error::none);
  look();
  EXPECT_EQ(run.dos.write(file.value, {}).error, dos_error::none);
  look();
  between();
  run.dos.write(file.value, bytes_of(kNewer));
  look();
  paging.closed = run.dos.close(file.value);
  look();
  return paging;
}

TEST(Replacements, AReaderFindsTheOldPageOrNoneUntilTheCloseThenTheNewOne) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an older page" : "a missing page");
    MemoryDos run;
    run.files.make_directory("NODES");
    if (existing) run.files.write_file("NODES/PAGE.003", kOlder);
    const std::optional<std::string> before =
        existing ? std::optional<std::string>(kOlder) : std::nullopt;

    const Paging paging = page(run);

    EXPECT_EQ(paging.closed, dos_error::none);
    ASSERT_FALSE(paging.seen.empty());
    EXPECT_EQ(paging.seen.back(), kNewer);
    for (std::size_t i = 0; i + 1 < paging.seen.size(); ++i) {
      EXPECT_EQ(paging.seen[i], before) << "after step " << i;
    }
    EXPECT_EQ(run.files.names_in("NODES"), std::vector<std::string>{"PAGE.003"});
    EXPECT_EQ(run.files.open_files(), 0u);
  }
}

// A node that takes its page (reads and removes it) while a new one is
// being written gets the new one all the same.
TEST(Replacements, APageRemovedWhileTheNewOneIsWrittenIsPublishedAnew) {
  MemoryDos run;
  run.files.write_file("NODES/PAGE.003", kOlder);

  const Paging paging = page(run, [&] { run.files.remove("NODES/PAGE.003"); });

  EXPECT_EQ(paging.closed, dos_error::none);
  EXPECT_EQ(run.files.read_file("NODES/PAGE.003"), kNewer);
}

// Where no new file can be made beside it, the page is written in place;
// the close then tells whether the name still names the file written.
TEST(Replacements, AFileWrittenInPlaceMustStillBeNamedAtTheClose) {
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed meanwhile" : "still there");
    MemoryDos run;
    run.files.write_file("NODES/PAGE.003", kOlder);
    run.files.make_unwritable("NODES");

    const Paging paging = page(run, [&] {
      if (removed) run.files.remove("NODES/PAGE.003");
    });

    EXPECT_EQ(paging.seen[1], "") << "the cut is made at once";
    EXPECT_EQ(paging.closed, removed ? dos_error::access_denied : dos_error::none);
    EXPECT_EQ(run.files.read_file("NODES/PAGE.003"),
              removed ? std::nullopt : std::optional<std::string>(kNewer));
  }
}

// A replacement that cannot be made, or cannot take the name, leaves the
// older page whole, or is written in place where only the rename is refused.
TEST(Replacements, AFailureToReplaceKeepsTheOlderPageOrWritesInPlace) {
  struct Case {
    const char* name;
    MemoryFiles::Primitive failing;
    HostError error;
    std::uint16_t closed;
    std::string_view left;
    bool critical;
  };
  const Case cases[] = {
      {"no room for a new file", MemoryFiles::Primitive::begin_replacement, HostError::no_room,
       dos_error::none, kOlder, false},
      {"no handle for a new file", MemoryFiles::Primitive::begin_replacement,
       HostError::too_many_open, dos_error::none, kNewer, false},
      {"the rename refused", MemoryFiles::Primitive::publish, HostError::access_denied,
       dos_error::none, kNewer, false},
      {"the rename fails on the disk", MemoryFiles::Primitive::publish, HostError::io_error,
       dos_error::access_denied, kOlder, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDos run;
    run.files.write_file("NODES/PAGE.003", kOlder);
    run.files.fail_next(c.failing, c.error);

    const Paging paging = page(run);

    EXPECT_EQ(paging.closed, c.closed);
    EXPECT_EQ(run.files.read_file("NODES/PAGE.003"), c.left);
    EXPECT_EQ(run.conditions.size(), c.critical ? 1u : 0u);
    EXPECT_EQ(run.files.names_in("NODES"), std::vector<std::string>{"PAGE.003"});
    EXPECT_EQ(run.files.open_files(), 0u);
  }
}

// A created file that is not opened again is published, empty, by the
// next call, or at the DOS's end.
TEST(Replacements, ACreatedFileClosedIsPublishedByTheNextCallOrTheEnd) {
  MemoryDos run;
  run.files.make_directory("NODES");
  run.files.write_file("CONFIG", "x");
  const DosResult<Handle> made = run.dos.create(kPage, 0);
  ASSERT_EQ(run.dos.close(made.value), dos_error::none);
  EXPECT_FALSE(run.files.exists("NODES/PAGE.003"));
  EXPECT_EQ(run.dos.open({"C:\\CONFIG"}, Access::read).error, dos_error::none);
  EXPECT_EQ(run.files.read_file("NODES/PAGE.003"), "");

  {
    HostedDos other(run.files,
                    Drives(Drive(run.files, 'C', {}, HostPath{}, Drive::Root::always_there)),
                    run.console, run.machine, {});
    ASSERT_EQ(other.close(other.create({"C:\\NODES\\PAGE.004"}, 0).value), dos_error::none);
    EXPECT_FALSE(run.files.exists("NODES/PAGE.004"));
  }
  EXPECT_EQ(run.files.read_file("NODES/PAGE.004"), "");
}

// A file created read-only and closed may be opened again for reading, but
// not for writing.
TEST(Replacements, ACreatedReadOnlyFileIsNotOpenedAgainForWriting) {
  MemoryDos run;
  run.files.make_directory("NODES");
  const DosResult<Handle> made = run.dos.create(kPage, 0x01);
  ASSERT_EQ(run.dos.close(made.value), dos_error::none);

  EXPECT_EQ(run.dos.open(kPage, Access::write).error, dos_error::access_denied);
  const DosResult<Handle> read = run.dos.open(kPage, Access::read);
  EXPECT_EQ(read.error, dos_error::none);
  EXPECT_EQ(run.dos.close(read.value), dos_error::none);
  EXPECT_TRUE(run.files.exists("NODES/PAGE.003"));
}

// A missing page file is looked for once: the create goes by what the open
// found, and the open after it takes up the created file by its name.
TEST(Replacements, AMissingPageListsItsDirectoryOnce) {
  MemoryDos run;
  run.files.make_directory("NODES");

  const Paging paging = page(run);

  EXPECT_EQ(paging.closed, dos_error::none);
  EXPECT_EQ(run.files.read_file("NODES/PAGE.003"), kNewer);
  EXPECT_EQ(run.files.calls(MemoryFiles::Primitive::list), 1u);
}

}  // namespace
}  // namespace vornel::platform::dos
