#include "platform/posix/platform.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <optional>

#include "platform/posix/locale_charset.hpp"

extern char** environ;

namespace vornel::platform::posix {

namespace {

std::vector<std::string> process_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
  return environment;
}

// The value of NAME in the environment; empty when it is not set.
std::string_view value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return {};
}

// The character set of the locale: the first of LC_ALL, LC_CTYPE and LANG
// that is set decides.
terminal::Charset locale_charset(const std::vector<std::string>& environment) {
  for (std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view value = value_of(environment, name);
    if (!value.empty()) return charset_of_locale(value);
  }
  return terminal::Charset::ascii;
}

// The terminal numbers its Shift-F-keys as rxvt does.
bool rxvt_terminal(const std::vector<std::string>& environment) {
  return value_of(environment, "TERM").starts_with("rxvt");
}

// The terminal cannot place its cursor: TERM says dumb, or is not set.
bool plain_terminal(const std::vector<std::string>& environment) {
  const std::string_view term = value_of(environment, "TERM");
  return term.empty() || term == "dumb";
}

// The modes the terminal is held in. The Linux console shows a control string
// it does not know as text, so it is asked nothing, and has no mode 1036.
terminal::TerminalModes terminal_modes(const std::vector<std::string>& environment) {
  if (plain_terminal(environment)) return {};
  const bool linux_console = value_of(environment, "TERM") == "linux";
  return {
      .keypad_transmit = true, .meta_sends_escape = !linux_console, .asks_state = !linux_console};
}

}  // namespace

HostPlatform::Settings HostPlatform::settings_of(const std::vector<std::string>& environment) {
  const terminal::Charset charset = locale_charset(environment);
  const std::string_view term = value_of(environment, "TERM");
  return {
      .modes = terminal_modes(environment),
      .kind = {.charset = charset, .plain = plain_terminal(environment), .osc = term != "linux"},
      .keys = {.charset = charset, .rxvt_function_keys = rxvt_terminal(environment)}};
}

HostPlatform::ProcessStart::ProcessStart() {
  // One poll tells which of the three are closed; open gives the lowest
  // free number, which is the closed one.
  pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  while (::poll(handles, 3, 0) < 0 && errno == EINTR) {
  }
  for (const pollfd& handle : handles) {
    if (handle.revents & POLLNVAL) ::open("/dev/null", O_RDWR);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

HostPlatform::HostPlatform() : HostPlatform(process_environment()) {}

HostPlatform::HostPlatform(std::vector<std::string> environment)
    : HostPlatform(settings_of(environment), std::move(environment)) {}

HostPlatform::HostPlatform(const Settings& settings, std::vector<std::string>&& environment)
    : terminal_(settings.modes),
      video_(terminal_, settings.kind),
      requests_(terminal_, video_),
      keyboard_(terminal_, standard_, settings.keys),
      dos_(*files_, dos::Drives(*files_, environment), *this, machine_, environment, &standard_) {
  terminal_.settle_first(standard_.output(), standard_.input());
  terminal_.catch_signals();
}

}  // namespace vornel::platform::posix
