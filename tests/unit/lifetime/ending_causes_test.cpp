// Every way the program can end, each on three machines: whatever start-up
// took over is given back, the output is exactly the cause's, and DOS gets
// the cause's exit status.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "base/text_storage.hpp"
#include "support/paging_run.hpp"

namespace vornel::lifetime {

using base::TextStorage;

namespace {

using platform::sim::DosCall;
using platform::sim::SimMachine;
using testing::PagingRun;

namespace vn = platform::vector_number;

// A full data area of 64 KB holds the largest text storage above the fixed
// data and the stack of 2,048 bytes.
constexpr std::uint32_t kBelowTextStorage = 0x10000 - TextStorage::kCapacity;
// The memory sizes below count up from here. Exactly this many bytes leave nothing for the stack,
// one more leaves a stack of one byte, and 2,048 more reach kBelowTextStorage, where the stack is
// whole and the text storage empty.
constexpr std::uint32_t kFixedData = kBelowTextStorage - 2048;

const std::string kPaging =
    std::string(testing::kTranscriptToMessage) + std::string(testing::kSentReport);

std::string low_level(std::string_view name, std::string_view text) {
  return "\r\nrun-time error " + std::string(name) + "\r\n" + std::string(text) + "\r\n";
}

// Module and address are the same for each of these reports, whereas testing::report is given the
// offset of the failing statement.
std::string startup_report(std::string_view text) {
  return "\r\n" + std::string(text) + " in module VRNL11   at address 0E3C:0000\r\n";
}

struct MachineCase {
  const char* name;
  bool coprocessor;
  bool no87;
};

struct Cause {
  const char* name;
  std::function<void(PagingRun&)> arrange;
  bool shows_no87;  // start-up comes as far as the floating-point support
  std::string output;
  // 0 after a message was sent, 1 after a break, the report's number after
  // an error, 255 after a start-up, fatal or low-level failure; none: out
  // through interrupt 20h.
  std::optional<int> status;
};

TEST(EndingCauses, GiveBackWhatStartUpTookAndEndWithTheirOutputAndStatus) {
  const MachineCase machines[] = {
      {"coprocessor", true, false},
      {"no coprocessor", false, false},
      {"coprocessor turned off by NO87", true, true},
  };
  const auto on = [](auto set) { return [set](PagingRun& run) { set(run.sim.sim.machine); }; };
  const Cause causes[] = {
      {"normal end", [](PagingRun&) {}, true, kPaging, 0},
      {"an error", [](PagingRun& run) { run.faults().fail_next(DosCall::open, 2); }, true,
       "\r\n" + testing::report("File not found", "0044"), 53},
      {"a break", [](PagingRun& run) { run.sim.sim.dos.redirect_input("3\x03"); }, true,
       // Both redirected: the typed 3 is not echoed.
       "\r\nVornel Version 1.1 by Oxbarrow\r\n\r\nEnter node # to page: *Break*", 1},
      {"DOS 1.25", [](PagingRun& run) { run.sim.sim.dos.set_version(0x1901); }, false, "", {}},
      {"DOS 2.0", [](PagingRun& run) { run.sim.sim.dos.set_version(0x0002); }, true,
       "\r\nRequires DOS 2.10 or later\r\n", 255},
      {"DOS 2.10", [](PagingRun& run) { run.sim.sim.dos.set_version(0x0A02); }, true, kPaging, 0},
      {"no room for the stack", on([](SimMachine& m) { m.set_memory_size(kFixedData); }), false,
       low_level("R6000", "- stack overflow"), 255},
      {"a stack of one byte", on([](SimMachine& m) { m.set_memory_size(kFixedData + 1); }), true,
       "\r\nOut of memory\r\n", 255},
      {"no room at all for text storage",
       on([](SimMachine& m) { m.set_memory_size(kBelowTextStorage - 1); }), true,
       "\r\nOut of memory\r\n", 255},
      {"an empty text storage", on([](SimMachine& m) { m.set_memory_size(kBelowTextStorage); }),
       true, startup_report("Out of memory"), 7},
      {"a text storage too small to set up", on([](SimMachine& m) {
         m.set_memory_size(kBelowTextStorage + TextStorage::kLeastRoom - 1);
       }),
       true, startup_report("Out of memory"), 7},
      // Set up, but too small for the piece and the field of the first item.
      {"the smallest text storage",
       on([](SimMachine& m) { m.set_memory_size(kBelowTextStorage + TextStorage::kLeastRoom); }),
       true, "\r\n" + testing::report("Out of string space", "005D"), 14},
      // The data area stops at 64 KB, and the text storage with it.
      {"more memory than the data area takes",
       [](PagingRun& run) {
         run.sim.sim.machine.set_memory_size(0xA0000);
         run.sim.file("oxvrnl.cfg", testing::configuration(std::string(40000, 'S')));
       },
       true, "\r\n" + testing::report("Out of string space", "0076"), 14},
      {"too little stack", on([](SimMachine& m) { m.set_stack_room(9); }), true,
       startup_report("Out of stack space"), 255},
      {"just enough stack", on([](SimMachine& m) { m.set_stack_room(10); }), true, kPaging, 0},
      {"no floating-point support", on([](SimMachine& m) { m.set_floating_point_ready(false); }),
       true, low_level("R6002", "- floating point not loaded"), 255},
      {"a divide fault once vector 00h is taken",
       on([](SimMachine& m) { m.divide_fault_after_setting(vn::divide_fault); }), false,
       low_level("R6003", "- integer divide by 0"), 255},
      {"a divide fault once the floating-point vectors are set",
       on([](SimMachine& m) { m.divide_fault_after_setting(0x3D); }), true,
       low_level("R6003", "- integer divide by 0"), 255},
      {"a divide fault once the run-time handlers are in place",
       on([](SimMachine& m) { m.divide_fault_after_setting(vn::critical_error); }), true,
       startup_report("Division by zero"), 11},
  };
  for (const MachineCase& m : machines) {
    for (const Cause& c : causes) {
      for (bool break_checking : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + ", " + m.name + ", break checking " +
                     (break_checking ? "on" : "off"));
        PagingRun run;
        SimMachine& machine = run.sim.sim.machine;
        machine.set_coprocessor(m.coprocessor);
        if (m.no87) run.sim.sim.dos.set_environment({"NO87=maths by hand"});
        run.sim.sim.dos.set_break_checking(break_checking);
        c.arrange(run);
        const auto vectors = machine.addresses();
        const std::uint8_t mask = machine.interrupt_mask();

        const int status = run.sim.run();

        EXPECT_EQ(run.sim.sim.dos.output(),
                  (c.shows_no87 && m.no87 ? "maths by hand\r\n" : "") + c.output);
        EXPECT_TRUE(machine.addresses() == vectors);
        EXPECT_EQ(machine.interrupt_mask(), mask);
        EXPECT_EQ(run.sim.sim.dos.break_checking(), break_checking);
        if (c.status) {
          EXPECT_EQ(machine.way_out(), SimMachine::WayOut::function_4ch);
          EXPECT_EQ(machine.exit_status(), *c.status);
          EXPECT_EQ(status, *c.status);
        } else {
          EXPECT_EQ(machine.way_out(), SimMachine::WayOut::interrupt_20h);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vornel::lifetime
