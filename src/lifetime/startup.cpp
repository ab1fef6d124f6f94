#include "lifetime/startup.hpp"

#include <algorithm>

#include "base/runtime_error.hpp"
#include "lifetime/data_area.hpp"
#include "lifetime/interrupt_handlers.hpp"
#include "lifetime/low_level_failure.hpp"

namespace vornel::lifetime {

using base::FatalError;
using base::RuntimeError;
using base::StartupError;

namespace {

namespace vn = platform::vector_number;

constexpr std::uint16_t kLowestVersion = 0x020A;  // 2.10, major × 256 + minor
constexpr std::uint8_t kAtModel = 0xFC;
constexpr std::uint8_t kCascadeLine = 0x04;  // interrupt line 2

// Saves the vector in the list, then sets it: a fault that comes with the
// set finds the old value saved.
void take_over(platform::Machine& machine, std::vector<SavedVector>& saved, std::uint8_t number,
               platform::Vector vector) {
  saved.push_back({number, machine.vector(number)});
  machine.set_vector(number, std::move(vector));
}

// A NO87 entry turns the coprocessor off; with something behind its blanks,
// that text is shown. Returns whether there is one.
bool no87_entry(platform::Dos& dos) {
  for (const std::string& entry : dos.environment()) {
    if (!entry.starts_with("NO87=")) continue;
    const std::size_t text = entry.find_first_not_of(' ', 5);
    if (text != std::string::npos) {
      std::string line = entry.substr(text) + "\r\n";
      dos.write(1, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    }
    return true;
  }
  return false;
}

// The floating-point support: it fails before it takes any vector. The
// eleven vectors 34h to 3Eh are saved, and all but 3Eh set to its entries.
void start_floating_point(const StartupContext& c, StartupRecord& record) {
  platform::Machine& machine = c.platform.machine;
  const bool coprocessor =
      !no87_entry(c.platform.dos) && (machine.equipment_word() & platform::kEquipmentCoprocessor);
  if (!machine.floating_point_ready()) throw LowLevelFailure::floating_point_not_loaded;
  for (int n = vn::floating_point_first; n <= vn::floating_point_last; ++n) {
    const auto number = static_cast<std::uint8_t>(n);
    record.floating_point.push_back({number, machine.vector(number)});
  }
  for (int n = vn::floating_point_first; n < vn::floating_point_last; ++n) {
    const auto number = static_cast<std::uint8_t>(n);
    machine.set_vector(number, floating_point_vector(number));
  }
  if (!coprocessor) return;
  take_over(machine, record.floating_point, vn::coprocessor_fault, coprocessor_fault_vector());
  // DOS gives 23h back itself when the program ends.
  machine.set_vector(vn::ctrl_c, ctrl_c_vector());
}

void copy_keyboard_and_timer(platform::Machine& machine, StartupRecord& record) {
  record.keyboard_and_timer = {machine.vector(vn::keyboard_copy), machine.vector(vn::timer_copy),
                               machine.vector(vn::timer_tick)};
  machine.set_vector(vn::keyboard_copy, machine.vector(vn::keyboard));
  machine.set_vector(vn::timer_copy, machine.vector(vn::timer));
}

}  // namespace

bool start_program(const StartupContext& c, StartupRecord& record) {
  platform::Dos& dos = c.platform.dos;
  platform::Machine& machine = c.platform.machine;

  // DOS 1 is left at once, without a word.
  const std::uint16_t version = dos.version();
  if ((version & 0xFF) < 2) return false;

  // The data area: the stack is placed when the memory reaches above the
  // fixed data.
  const std::uint32_t memory = machine.memory_size();
  if (memory <= kFixedData) throw LowLevelFailure::stack_overflow;
  const std::uint32_t data_area_end = std::min(memory, kDataAreaLimit);

  // Until the run-time errors can be reported, a divide fault is R6003.
  record.divide_fault = machine.vector(vn::divide_fault);
  machine.set_vector(vn::divide_fault, r6003_vector());

  start_floating_point(c, record);

  // The program proper needs DOS 2.10.
  if (((version & 0xFF) << 8 | (version >> 8)) < kLowestVersion) {
    throw RuntimeError::startup(StartupError::requires_dos_2_10);
  }

  // The run-time handlers.
  take_over(machine, record.traps, vn::divide_fault, division_by_zero_vector());
  take_over(machine, record.traps, vn::overflow_trap, overflow_trap_vector());
  take_over(machine, record.traps, vn::critical_error, critical_error_vector(dos));

  // An AT's cascade line is opened. (The line editor tells the keyboard
  // type from the model byte and the keyboard flags.)
  if (machine.model_byte() == kAtModel) {
    machine.set_interrupt_mask(machine.interrupt_mask() & ~kCascadeLine);
  }

  copy_keyboard_and_timer(machine, record);

  c.screen.read_screen_state();

  // The text storage lies between the top of the stack and the end of the
  // data area.
  if (data_area_end < kStackTop) throw RuntimeError::startup(StartupError::out_of_memory);

  c.screen.test_console();
  record.console_tested = true;

  record.break_checking = dos.break_checking();
  dos.set_break_checking(false);

  c.texts.set_up(data_area_end - kStackTop);

  // The channel table was made empty with the program: no channel is open.

  if (machine.stack_room() < kLeastStackRoom) {
    throw RuntimeError::fatal(FatalError::out_of_stack_space);
  }
  return true;
}

}  // namespace vornel::lifetime
