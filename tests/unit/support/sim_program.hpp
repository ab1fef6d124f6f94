#pragma once

#include <memory>
#include <string>

#include "app/program.hpp"
#include "files/critical_errors.hpp"
#include "support/host_directory_sim.hpp"
#include "support/temp_dir.hpp"

namespace vornel::testing {

// A fresh program over the sim platform. The disk's C:\ is a temporary
// directory, and its subdirectory WORK the current directory.
struct SimProgram {
  explicit SimProgram(std::uint8_t columns = 80, std::uint8_t rows = 25)
      : sim((dir.mkdir("WORK"), dir.path().string()), (dir.path() / "WORK").string(), columns,
            rows),
        program(sim.platform()) {}

  // Writes a file into the current directory.
  void file(const std::string& name, const std::string& bytes) { dir.write("WORK/" + name, bytes); }
  std::string read(const std::string& name) const { return dir.read("WORK/" + name); }
  bool exists(const std::string& name) const { return dir.exists("WORK/" + name); }

  int run() { return run_program(program); }

  // The program's critical-error handler in vector 24h, as start-up puts
  // it, for tests that drive the channels without a whole run.
  void take_over_critical_errors() {
    sim.machine.set_vector(platform::vector_number::critical_error,
                           {{}, files::critical_error_handler(sim.dos)});
  }

  TempDir dir;
  HostDirectorySim sim;
  app::Program program;
};

}  // namespace vornel::testing
