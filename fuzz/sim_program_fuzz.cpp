// The whole program over the sim platform, from one input split into the
// configuration file, the input, the DOS version, the machine and a plan of
// DOS faults. Whatever happens, the run ends through the ending: every
// channel closed, no host file left open, the vectors and break checking
// given back, the timer line open, and the program gone out through a way
// DOS knows.
//
// Input: the DOS version (major, minor); a flags byte (bit 0: the input
// typed at the keyboard rather than redirected, bit 1: the output on the
// screen rather than redirected, bit 2: keys typed ahead, bit 3: no
// coprocessor, bit 4: an XT's model byte, bit 5: no page directory NODES);
// a machine byte (bit 0: the memory and the stack room given, two words
// after it; bit 1: NO87 in the environment; bit 2: a floating-point support
// that will not start; bit 3: a divide fault right after a vector is set,
// the vector's number in the byte after the words); the number of faults (up to 8) and five bytes
// each (the request: open, create, read, write, close, cut, device setting, disk reset; which one
// of them to come, from 1; the kind: refusal, short write, critical condition; a word: the DOS
// error, the bytes written, or the condition's code and whether a disk failed); the length of the
// configuration file (a word) and its bytes; then the input: redirected bytes, or key words (low
// byte first).

#include <dirent.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/program.hpp"
#include "base/runtime_error.hpp"
#include "fuzz_input.hpp"
#include "platform/sim/dos_faults.hpp"
#include "support/host_directory_sim.hpp"
#include "support/temp_dir.hpp"

using vornel::app::Program;
using vornel::app::run_program;
using vornel::base::RuntimeError;
using vornel::platform::sim::DosCall;
using vornel::platform::sim::Fault;
namespace fuzzing = vornel::fuzzing;
namespace testing = vornel::testing;
namespace platform = vornel::platform;

namespace {

constexpr int kMostFaults = 8;
constexpr int kChannelNumbers = 256;

// The sim disk, one for the whole process: C:\ is a temporary directory,
// WORK the current directory, and the disk is emptied for each run.
const testing::TempDir& disk() {
  static const testing::TempDir dir;
  return dir;
}

void fresh_disk(bool page_directory) {
  for (const auto& entry : std::filesystem::directory_iterator(disk().path())) {
    std::filesystem::remove_all(entry.path());
  }
  disk().mkdir("WORK");
  if (page_directory) disk().mkdir("WORK/NODES");
}

// The descriptors the process has open.
int open_descriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}

// A refusal always names an error: DOS never fails a call with error 0.
Fault fault_of(std::uint8_t kind, std::uint16_t value, DosCall call) {
  const auto error = static_cast<std::uint16_t>(value == 0 ? 1 : value);
  switch (kind % 3) {
    case 0:
      return Fault::refusal(error);
    case 1:
      if (call == DosCall::write) return Fault::short_write(value);
      return Fault::refusal(error);
    default:
      return Fault::critical({static_cast<std::uint8_t>(value & 0xFF), (value & 0x100) != 0});
  }
}

// Plans the faults; returns whether a close may fail, which leaves its
// handle open as DOS refused to close it.
bool plan_faults(fuzzing::FuzzInput& input, platform::sim::DosFaults& faults) {
  const int count = input.byte() % (kMostFaults + 1);
  bool close_fails = false;
  for (int i = 0; i < count; ++i) {
    const auto call = static_cast<DosCall>(input.byte() % 8);
    const int n = 1 + input.byte() % 32;
    const std::uint8_t kind = input.byte();
    faults.on_call(call, n, fault_of(kind, input.word(), call));
    close_fails = close_fails || call == DosCall::close;
  }
  return close_fails;
}

void set_machine(fuzzing::FuzzInput& input, testing::HostDirectorySim& sim) {
  const std::uint8_t machine = input.byte();
  if ((machine & 1) != 0) {
    sim.machine.set_memory_size(input.word());
    sim.machine.set_stack_room(input.word());
  }
  if ((machine & 2) != 0) sim.dos.set_environment({"NO87=1"});
  sim.machine.set_floating_point_ready((machine & 4) == 0);
  if ((machine & 8) != 0) {
    // The fault stands for a division of the program's own code, which
    // start-up has between the vectors it sets; the ending divides nothing,
    // so the vectors that only the ending sets are left out: 09h and 1Ch,
    // and 3Eh, which is saved with the floating-point entries but not set.
    const std::uint8_t vector = input.byte();
    if (vector != platform::vector_number::keyboard &&
        vector != platform::vector_number::timer_tick &&
        vector != platform::vector_number::floating_point_last) {
      sim.machine.divide_fault_after_setting(vector);
    }
  }
}

void check_ending(testing::HostDirectorySim& sim, Program& program,
                  const std::array<platform::FarAddress, 256>& vectors_before) {
  using WayOut = platform::sim::SimMachine::WayOut;
  fuzzing::require(sim.machine.way_out() != WayOut::not_yet, "the program did not end");
  for (int n = 0; n < kChannelNumbers; ++n) {
    fuzzing::require(program.channels.find(n) == nullptr, "a channel left open");
  }
  fuzzing::require(sim.machine.addresses() == vectors_before, "a vector not given back");
  fuzzing::require((sim.machine.interrupt_mask() & 0x01) == 0, "the timer line left masked");
  fuzzing::require(!sim.dos.break_checking(), "break checking not given back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  const std::uint16_t version = input.word();
  const std::uint8_t flags = input.byte();
  fresh_disk((flags & 32) == 0);
  const int descriptors_before = open_descriptors();
  bool close_fails = false;
  {
    // The host holds the drives' directories while the DOS lives, and the
    // DOS publishes at its end what it still holds back: every host file is
    // to be closed once both are gone.
    testing::HostDirectorySim sim(disk().path().string(), (disk().path() / "WORK").string());
    sim.dos.set_version(version);
    sim.machine.set_coprocessor((flags & 8) == 0);
    if ((flags & 16) != 0) sim.keyboard.set_machine(0xFE, 0x00);
    set_machine(input, sim);
    close_fails = plan_faults(input, sim.dos.faults());
    disk().write("WORK/oxvrnl.cfg", std::string(input.take(input.word())));
    if ((flags & 1) == 0) {
      sim.dos.redirect_input(std::string(input.rest()));
    } else {
      while (!input.empty()) sim.keyboard.press(input.word());
    }
    if ((flags & 2) == 0) sim.dos.redirect_output();
    sim.keyboard.set_typing((flags & 4) != 0 ? platform::sim::SimKeyboard::Typing::ahead
                                             : platform::sim::SimKeyboard::Typing::by_hand);

    Program program(sim.platform());
    const auto vectors_before = sim.machine.addresses();
    try {
      run_program(program);
    } catch (const RuntimeError&) {
      // Nothing should come out of the ending; check_ending tells what it left.
    }
    check_ending(sim, program, vectors_before);
  }
  fuzzing::require(close_fails || open_descriptors() == descriptors_before,
                   "a host file left open");
  return 0;
}
