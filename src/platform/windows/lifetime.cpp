#include "platform/windows/lifetime.hpp"

#include <cstdlib>
#include <exception>

#include "platform/pc/pc_keys.hpp"

namespace vornel::platform::windows {

namespace {

// The handler has no context of its own: it reaches the one lifetime of the
// process through this.
std::atomic<WinLifetime*> the_lifetime{nullptr};

// Windows ends the process 5 seconds after a close event came; the ending
// must be done before that.
constexpr DWORD kEndingWaitMs = 4500;

}  // namespace

WinLifetime::WinLifetime(void (*give_back)(void*), void* context)
    : wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      give_back_(give_back),
      context_(context) {
  the_lifetime = this;
  ::SetConsoleCtrlHandler(on_control, TRUE);
  previous_filter_ = ::SetUnhandledExceptionFilter(on_crash);
  previous_terminate_ = std::set_terminate(on_terminate);
}

WinLifetime::~WinLifetime() {
  ::SetConsoleCtrlHandler(on_control, FALSE);
  ::SetUnhandledExceptionFilter(previous_filter_);
  std::set_terminate(previous_terminate_);
  the_lifetime = nullptr;
  ::SetEvent(done_);
  ::CloseHandle(wake_);
  ::CloseHandle(done_);
}

std::optional<KeyWord> WinLifetime::take_break() {
  for (int n = ctrl_c_.load(); n > 0; n = ctrl_c_.load()) {
    if (ctrl_c_.compare_exchange_weak(n, n - 1)) return pc::key_word(0x2E, 0x03);
  }
  for (int n = ctrl_break_.load(); n > 0; n = ctrl_break_.load()) {
    if (ctrl_break_.compare_exchange_weak(n, n - 1)) return pc::key_word(0x00, 0x00);
  }
  return std::nullopt;
}

BOOL WINAPI WinLifetime::on_control(DWORD event) {
  WinLifetime* lifetime = the_lifetime.load();
  if (!lifetime) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
      ++lifetime->ctrl_c_;
      ::SetEvent(lifetime->wake_);
      return TRUE;
    case CTRL_BREAK_EVENT:
      ++lifetime->ctrl_break_;
      ::SetEvent(lifetime->wake_);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      lifetime->end_ = true;
      ::SetEvent(lifetime->wake_);
      ::WaitForSingleObject(lifetime->done_, kEndingWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

void WinLifetime::give_back_at_crash() {
  if (WinLifetime* lifetime = the_lifetime.exchange(nullptr)) {
    lifetime->give_back_(lifetime->context_);
  }
}

LONG WINAPI WinLifetime::on_crash(EXCEPTION_POINTERS*) {
  give_back_at_crash();
  return EXCEPTION_CONTINUE_SEARCH;
}

// An exception that nothing caught ends the process through here.
void WinLifetime::on_terminate() {
  give_back_at_crash();
  std::abort();
}

}  // namespace vornel::platform::windows
