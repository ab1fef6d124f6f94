// The interrupt vectors and the interrupt controller's mask that start-up
// takes over, as the dialogue finds them, and the order in which the ending
// gives them back.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "support/paging_run.hpp"

namespace vornel::lifetime {
namespace {

using platform::FarAddress;
using platform::sim::SimMachine;
using testing::SimProgram;

namespace vn = platform::vector_number;

// A paging typed at the keyboard, on a machine with or without a
// coprocessor.
struct TypedPaging {
  // Everything has to be in place before sim.run(): the configuration, the WORK/NODES directory,
  // and the typed answers 3 and Hello, each ended by a carriage return.
  explicit TypedPaging(bool coprocessor) {
    sim.file("oxvrnl.cfg", testing::configuration());
    sim.dir.mkdir("WORK/NODES");
    sim.sim.keyboard.type("3\rHello\r");
    machine().set_coprocessor(coprocessor);
  }
  SimMachine& machine() { return sim.sim.machine; }

  SimProgram sim;
};

// Both ends belong to the range: 0x34 to 0x3D gives ten numbers. The counter is an int, so a last
// of 255 would still end the loop, where an eight-bit counter would wrap to 0.
std::vector<std::uint8_t> range(int first, int last) {
  std::vector<std::uint8_t> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(static_cast<std::uint8_t>(n));
  return numbers;
}

// A snapshot taken before the run is compared with one taken inside the keyboard's read callback.
// Each read overwrites the one before, so the comparison sees the state at the final read.
TEST(VectorTakeover, TheDialogueRunsWithTheVectorsStartUpSet) {
  for (bool coprocessor : {true, false}) {
    SCOPED_TRACE(coprocessor ? "coprocessor" : "no coprocessor");
    TypedPaging paging(coprocessor);
    const auto before = paging.machine().addresses();
    std::array<FarAddress, 256> during{};
    // Starts as true, so the check at the end also fails if no key was ever read.
    bool break_checking = true;
    paging.sim.sim.dos.set_break_checking(true);
    paging.sim.sim.keyboard.on_read([&] {
      during = paging.machine().addresses();
      break_checking = paging.sim.sim.dos.break_checking();
    });

    paging.sim.run();

    std::set<int> taken = {vn::divide_fault, vn::overflow_trap, vn::critical_error};
    for (std::uint8_t n : range(0x34, 0x3D)) taken.insert(n);
    if (coprocessor) taken.insert({vn::coprocessor_fault, vn::ctrl_c});
    for (int n = 0; n < 256; ++n) {
      SCOPED_TRACE("vector " + std::to_string(n));
      // The copies are tested first because they must hold the handlers that the keyboard and
      // timer vectors had before the run. A vector that is neither a copy nor in taken must be
      // unchanged, the live keyboard and timer vectors included.
      if (n == vn::keyboard_copy) {
        EXPECT_EQ(during[n], before[vn::keyboard]);
      } else if (n == vn::timer_copy) {
        EXPECT_EQ(during[n], before[vn::timer]);
      } else if (taken.contains(n)) {
        EXPECT_NE(during[n], before[n]);
      } else {
        EXPECT_EQ(during[n], before[n]);
      }
    }
    EXPECT_FALSE(break_checking);
  }
}

TEST(VectorTakeover, TheEndingGivesBackInItsOwnOrder) {
  for (bool coprocessor : {true, false}) {
    SCOPED_TRACE(coprocessor ? "coprocessor" : "no coprocessor");
    TypedPaging paging(coprocessor);
    const auto before = paging.machine().addresses();

    paging.sim.run();

    // Start-up sets vector 00h twice, first alone and later with the overflow and critical error
    // vectors, so it stands in this list twice before the ending.
    std::vector<std::uint8_t> order = {vn::divide_fault};
    const auto add = [&order](const std::vector<std::uint8_t>& numbers) {
      order.insert(order.end(), numbers.begin(), numbers.end());
    };
    add(range(0x34, 0x3D));
    if (coprocessor) add({vn::coprocessor_fault, vn::ctrl_c});
    add({vn::divide_fault, vn::overflow_trap, vn::critical_error});
    add({vn::keyboard_copy, vn::timer_copy});
    // Index of the ending's first set: 1 + 10 + 3 + 2 = 16, or 18 with a coprocessor.
    const std::size_t ending = order.size();
    add({vn::timer_tick, vn::keyboard, vn::keyboard_copy, vn::timer_copy});
    add({vn::divide_fault, vn::overflow_trap, vn::critical_error});
    // One number longer than at start-up: 0x3E is given back although start-up did not set it.
    add(range(0x34, 0x3E));
    if (coprocessor) add({vn::coprocessor_fault});
    add({vn::divide_fault});

    const std::vector<SimMachine::VectorSet>& sets = paging.machine().vector_sets();
    std::vector<std::uint8_t> numbers;
    for (const SimMachine::VectorSet& set : sets) numbers.push_back(set.number);
    // An ASSERT, because the indexed checks below need sets to be as long as order.
    ASSERT_EQ(numbers, order);
    // The keyboard and timer vectors go back with the timer line masked.
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const bool masked = i >= ending && i < ending + 4;
      EXPECT_EQ(sets[i].mask & 0x01, masked ? 0x01 : 0x00) << "set " << i;
    }
    // Vector 00h goes back in two stages: to the first handler of start-up,
    // then to what it held before.
    EXPECT_EQ(sets[ending + 4].address, sets[0].address);
    EXPECT_NE(sets[0].address, before[vn::divide_fault]);
    EXPECT_EQ(sets.back().address, before[vn::divide_fault]);
  }
}

TEST(VectorTakeover, AnAtHasItsCascadeLineOpenedAndTheTimerLineIsOpenAfterTheEnd) {
  struct Case {
    std::uint8_t model;
    std::uint8_t mask_before;
    std::uint8_t mask_after;
  };
  const Case cases[] = {
      {0xFC, 0xBC, 0xB8},  // the AT: line 2 unmasked
      {0xFE, 0xBC, 0xBC},  // the XT: left as it was
      {0xFC, 0xB9, 0xB8},  // the ending unmasks the timer line whatever it found
      {0xFE, 0xFF, 0xFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << "model " << int{c.model} << ", mask " << int{c.mask_before});
    testing::PagingRun run;
    run.sim.sim.machine.set_model_byte(c.model);
    run.sim.sim.machine.set_interrupt_mask(c.mask_before);
    run.run();
    EXPECT_EQ(run.sim.sim.machine.interrupt_mask(), c.mask_after);
  }
}

TEST(VectorTakeover, No87TurnsTheCoprocessorOffWhateverItsValue) {
  struct Case {
    std::vector<std::string> environment;
    bool fitted;
    bool used;
  };
  const Case cases[] = {
      {{}, true, true},
      {{}, false, false},
      {{"NO87=off"}, true, false},
      {{"NO87=   "}, true, false},
      {{"NO87="}, true, false},
      {{"NO87X=1", "no87=1"}, true, true},  // no entry beginning with NO87=
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.environment) + (c.fitted ? " fitted" : ""));
    testing::PagingRun run;
    run.sim.sim.machine.set_coprocessor(c.fitted);
    run.sim.sim.dos.set_environment(c.environment);
    run.run();
    // The sets logged over the whole run decide: a single set of the coprocessor's fault vector,
    // at start-up or in the ending, counts as use.
    bool fault_vector_set = false;
    for (const SimMachine::VectorSet& set : run.sim.sim.machine.vector_sets())
      fault_vector_set |= set.number == vn::coprocessor_fault;
    EXPECT_EQ(fault_vector_set, c.used);
  }
}

}  // namespace
}  // namespace vornel::lifetime
