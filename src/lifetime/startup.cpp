#include "lifetime/startup.hpp"

#include "files/critical_errors.hpp"

namespace vornel {

namespace {

constexpr std::uint16_t kLowestVersion = 0x020A;  // 2.10, major × 256 + minor

// A NO87 entry with something behind its blanks is shown at start.
void show_no87(Program& program) {
  for (const std::string& entry : program.platform.dos.environment()) {
    if (!entry.starts_with("NO87=")) continue;
    const std::size_t text = entry.find_first_not_of(' ', 5);
    if (text == std::string::npos) return;
    std::string line = entry.substr(text) + "\r\n";
    program.platform.dos.write(
        1, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    return;
  }
}

}  // namespace

void start_program(Program& program) {
  platform::Dos& dos = program.platform.dos;
  show_no87(program);
  const std::uint16_t v = dos.version();
  if (((v & 0xFF) << 8 | (v >> 8)) < kLowestVersion) {
    throw RuntimeError::startup(StartupError::requires_dos_2_10);
  }
  install_critical_error_handler(dos);
  program.screen.read_screen_state();
  program.screen.test_console();
  program.break_checking_at_start = dos.break_checking();
  dos.set_break_checking(false);
}

}  // namespace vornel
