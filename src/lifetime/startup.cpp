#include "lifetime/startup.hpp"

#include "base/runtime_error.hpp"
#include "files/critical_errors.hpp"

namespace vornel {

namespace {

constexpr std::uint16_t kLowestVersion = 0x020A;  // 2.10, major × 256 + minor

// A NO87 entry with something behind its blanks is shown at start.
void show_no87(platform::Dos& dos) {
  for (const std::string& entry : dos.environment()) {
    if (!entry.starts_with("NO87=")) continue;
    const std::size_t text = entry.find_first_not_of(' ', 5);
    if (text == std::string::npos) return;
    std::string line = entry.substr(text) + "\r\n";
    dos.write(1, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    return;
  }
}

}  // namespace

void start_program(platform::Dos& dos, Screen& screen, TakenOver& taken) {
  show_no87(dos);
  const std::uint16_t v = dos.version();
  if (((v & 0xFF) << 8 | (v >> 8)) < kLowestVersion) {
    throw RuntimeError::startup(StartupError::requires_dos_2_10);
  }
  install_critical_error_handler(dos);
  screen.read_screen_state();
  screen.test_console();
  taken.break_checking = dos.break_checking();
  dos.set_break_checking(false);
}

}  // namespace vornel
