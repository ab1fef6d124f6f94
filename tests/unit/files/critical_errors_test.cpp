// Hardware conditions that DOS hands to the critical-error handler during a
// file request, each to its numbered error.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/critical_errors.hpp"
#include "support/error_of.hpp"
#include "support/paging_run.hpp"

namespace vornel::files {

namespace err = base::err;

namespace {

namespace c = platform::critical;
namespace de = platform::dos_error;
using platform::sim::DosCall;
using platform::sim::Fault;
using Service = platform::sim::SimDos::Service;
using testing::PagingRun;

// The low byte is the major version and the high byte the minor, the order in which DOS reports
// them: 03h and 1Eh, which is 30, make 3.30.
constexpr std::uint16_t kDos3 = 0x1E03;  // 3.30
constexpr std::uint16_t kDos2 = 0x0A02;  // 2.10, which keeps no extended error

TEST(CriticalErrors, EachConditionComesToItsError) {
  struct Case {
    std::uint8_t code;
    bool disk;
    std::optional<std::uint16_t> extended;  // the one DOS gives the code when none
    std::uint16_t version;
    const char* report;
  };
  // Most codes are listed for a disk and for a device, because not_ready and unknown_media give a
  // different error for each. The two kDos2 rows repeat rows of the kDos3 group with the same
  // extended error, so the changed report comes from the version alone: not_ready with a sharing
  // violation is "Permission denied" under 3.30 but "Disk not ready" under 2.10.
  const Case cases[] = {
      {c::write_protected, true, {}, kDos3, "Permission denied"},
      {c::write_protected, false, {}, kDos3, "Permission denied"},
      {c::unknown_unit, true, {}, kDos3, "Device unavailable"},
      {c::unknown_unit, false, {}, kDos3, "Device unavailable"},
      {c::not_ready, true, {}, kDos3, "Disk not ready"},
      {c::not_ready, false, {}, kDos3, "Device timeout"},
      {c::unknown_media, true, {}, kDos3, "Disk-media error"},
      {c::unknown_media, false, {}, kDos3, "Device I/O error"},
      {c::out_of_paper, true, {}, kDos3, "Out of paper"},
      {c::out_of_paper, false, {}, kDos3, "Out of paper"},
      {c::write_fault, true, {}, kDos3, "Device fault"},
      {c::write_fault, false, {}, kDos3, "Device fault"},
      {c::general_failure, true, {}, kDos3, "Device I/O error"},
      {0x04, false, {}, kDos3, "Device I/O error"},
      // A sharing or lock violation decides, whatever the code.
      {c::not_ready, true, de::sharing_violation, kDos3, "Permission denied"},
      {c::write_fault, false, de::lock_violation, kDos3, "Permission denied"},
      {c::general_failure, true, de::sharing_violation, kDos3, "Permission denied"},
      // Before DOS 3.0 there is no extended error to look at.
      {c::not_ready, true, de::sharing_violation, kDos2, "Disk not ready"},
      {c::write_fault, false, de::lock_violation, kDos2, "Device fault"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("code " + std::to_string(k.code) + (k.disk ? " disk" : " device") + ", extended " +
                 std::to_string(k.extended.value_or(0)) + ", DOS " +
                 std::to_string(k.version & 0xFF));
    // A new machine for each case makes the configuration's open the next open again and leaves no
    // fault over from the case before.
    PagingRun paging;
    paging.sim.sim.dos.set_version(k.version);
    paging.faults().fail_next(DosCall::open, Fault::critical({k.code, k.disk}, k.extended));
    // The open of the configuration, the first request of the run.
    EXPECT_EQ(paging.run(), "\r\n" + testing::report(k.report, "0044"));
  }
}

TEST(CriticalErrors, WriteProtectionResetsTheDiskBeforeTheExtendedErrorIsRead) {
  struct Case {
    std::uint8_t code;
    std::uint16_t version;
    std::vector<Service> services;
  };
  // The not_ready rows show that the reset belongs to write protection alone, and the kDos2 rows
  // that it does not depend on the extended error being read. Under 2.10, not_ready therefore
  // needs neither service and the list stays empty.
  const Case cases[] = {
      {c::write_protected, kDos3, {Service::disk_reset, Service::extended_error}},
      {c::not_ready, kDos3, {Service::extended_error}},
      {c::write_protected, kDos2, {Service::disk_reset}},
      {c::not_ready, kDos2, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("code " + std::to_string(k.code) + ", DOS " + std::to_string(k.version & 0xFF));
    PagingRun paging;
    paging.sim.sim.dos.set_version(k.version);
    paging.faults().fail_next(DosCall::open, Fault::critical({k.code, true}));
    paging.run();
    // Comparing the whole list checks the order and the number of the services, so a reset after
    // the extended error, or a second reset, fails here.
    EXPECT_EQ(paging.sim.sim.dos.services(), k.services);
  }
}

TEST(CriticalErrors, AConditionDuringTheDiskResetIsIgnored) {
  // Not ready would be an error of its own; write protection would reset the
  // disk once more.
  for (const std::uint8_t code : {c::not_ready, c::write_protected}) {
    SCOPED_TRACE("code " + std::to_string(code) + " during the reset");
    PagingRun paging;
    paging.faults().fail_next(DosCall::open, Fault::critical({c::write_protected, true}));
    // This fault waits on a call of its own. The open fails first, handling its write protection
    // resets the disk, and only that reset meets the second condition, while the first is still
    // being handled.
    paging.faults().fail_next(DosCall::disk_reset, Fault::critical({code, true}));

    EXPECT_EQ(paging.run(), "\r\n" + testing::report("Permission denied", "0044"));
    // A single reset even for the write_protected case shows that the condition met inside the
    // reset did not start the handling over again.
    EXPECT_EQ(paging.sim.sim.dos.services(),
              (std::vector<Service>{Service::disk_reset, Service::extended_error}));
  }
}

TEST(CriticalErrors, TheHandlerAnswersTheNextConditionAfterAnIgnoredOne) {
  testing::SimProgram sim;
  // Only single opens are made here, not a whole paging run, so the test installs the handler
  // itself. Both opens then go through the same installed handler, which lets anything left over
  // from the first show in the second.
  sim.take_over_critical_errors();
  auto& faults = sim.sim.dos.faults();
  const auto open = [&] {
    sim.program.channels.open("IN.TXT", 1, kDefaultRecordLength, ChannelMode::input);
  };
  faults.fail_next(DosCall::open, Fault::critical({c::write_protected, true}));
  faults.fail_next(DosCall::disk_reset, Fault::critical({c::not_ready, true}));
  EXPECT_EQ(testing::error_of(open), err::permission_denied);

  // The reset's fault was used up above, and not_ready asks for no reset. If the handler were
  // still ignoring conditions, this open would not end in disk_not_ready.
  faults.fail_next(DosCall::open, Fault::critical({c::not_ready, true}));
  EXPECT_EQ(testing::error_of(open), err::disk_not_ready);
}

}  // namespace
}  // namespace vornel::files
