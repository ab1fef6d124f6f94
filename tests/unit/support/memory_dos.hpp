#pragma once

#include <vector>

#include "platform/dos/hosted_dos.hpp"
#include "platform/sim/memory_files.hpp"
#include "platform/sim/sim_machine.hpp"

namespace vornel::testing {

// A console that no test of the DOS's files reaches.
class NoConsole final : public platform::dos::ConsoleDevice {
 public:
  void write_char(std::uint8_t) override {}
  std::uint8_t read_char() override { return 0; }
  void discard_type_ahead() override {}
};

// A DOS over files in memory, C: on their root and its current directory
// there, with a critical-error handler that records each condition and
// returns.
struct MemoryDos {
  MemoryDos() {
    machine.set_vector(platform::vector_number::critical_error,
                       {{}, [this](const platform::InterruptCall& call) {
                          conditions.push_back(call.condition);
                        }});
  }

  platform::sim::MemoryFiles files;
  NoConsole console;
  platform::sim::SimMachine machine;
  std::vector<platform::CriticalCondition> conditions;
  platform::dos::HostedDos dos{
      files,
      platform::dos::Drives(platform::dos::Drive(files, 'C', {}, platform::dos::HostPath{},
                                                 platform::dos::Drive::Root::always_there)),
      console,
      machine,
      {}};
};

}  // namespace vornel::testing
